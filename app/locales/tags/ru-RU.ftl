# Texts of the tags dialog.

filter = Фильтр по тегам
edit = Изменить теги
invalid-tag = Недопустимые теги.
wanted = Нужные теги
unwanted = Ненужные теги
cancel = Отмена
confirm = Подтвердить
filter-by-rating = Фильтр по рейтингу
regular = Обычный
troll = Тролль
plain = Простой
visual = Визуальный
filter-me = Загружено мной
filter-unreviewed = Непроверенные
filter-reviewed = Только проверенные
filter-stabilize = Запрос стабилизации
