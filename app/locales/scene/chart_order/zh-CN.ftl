# Labels of the chart orders.

time = 时间
name = 名称
rating = 评分
difficulty = 难度
