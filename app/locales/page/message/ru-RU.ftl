# The messages page
label = СООБЩЕНИЯ
load-msg-fail = Не удалось загрузить сообщения.
no-msg = Пока ничего нет.
subtitle = { $author }, { $time }
