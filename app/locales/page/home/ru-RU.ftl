# The home page
play = Играть
event = Событие
respack = Пакет ресурсов
search = Поиск
not-opened = Пока недоступно.
not-logged-in = Вход не выполнен
failed-to-update = Не удалось получить данные пользователя.
note-try-login-again = Попробуйте войти снова.
update = Обновление v{ $version }
update-desc = Дата: { $date }
    Описание: { $desc }
update-ignore = Пропустить
update-go = Открыть
update-download-failed = Не удалось загрузить обновление
update-install-failed = Не удалось установить обновление
change-char = Сменить персонажа (веб)
offline-unavailable = Недоступно в офлайн-режиме.
startup-notes-title = Уведомление при запуске
data-moved-aside = Файл данных не удалось прочитать, он отложен под именем { $name }; игра запущена с настройками по умолчанию. Ничего не удалено.
charts-skipped = Папок чартов, не добавленных в библиотеку: { $count }: { $folders }. Ничего не удалено.
collections-unreadable = Коллекций избранного, которые не удалось прочитать: { $count }; они оставлены как есть. Ничего не удалено.
