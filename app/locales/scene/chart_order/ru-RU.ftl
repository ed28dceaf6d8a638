# Labels of the chart orders.

time = Время
name = Название
rating = Рейтинг
difficulty = Сложность
