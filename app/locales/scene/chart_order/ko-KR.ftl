# Labels of the chart orders.

time = 시간
name = 이름
rating = 평점
difficulty = 난이도
