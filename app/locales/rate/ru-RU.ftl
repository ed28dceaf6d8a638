# Texts of the rating dialog.

rate = Оценить
filter = Фильтр по рейтингу
cancel = Отмена
confirm = Подтвердить
lower-bound = Нижняя граница
upper-bound = Верхняя граница
filter-by-tags = Фильтр по тегам
