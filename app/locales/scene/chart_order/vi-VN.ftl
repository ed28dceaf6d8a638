# Labels of the chart orders.

time = Thời gian
name = Tên
rating = Đánh giá
difficulty = Độ khó
