# Labels of the chart orders.

time = 時間
name = 名稱
rating = 評分
difficulty = 難度
