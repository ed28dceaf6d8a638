# Labels of the chart orders.

time = Хугацаа
name = Нэр
rating = Үнэлгээ
difficulty = Хүндрэл
