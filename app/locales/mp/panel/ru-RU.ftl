# The multiplayer panel

multiplayer = Мультиплеер
connect = Подключиться
connect-must-login = Войдите, чтобы пользоваться мультиплеером.
connect-success = Подключено.
connect-failed = Не удалось подключиться.
connect-authenticate-failed = Ошибка авторизации.
reconnect = Переподключение…
create-room = Создать комнату
create-room-success = Комната создана.
create-room-failed = Не удалось создать комнату.
create-invalid-id = ID комнаты — не длиннее 20 символов, только A-Z, a-z, 0-9, - и _.
join-room = Войти в комнату
join-room-invalid-id = Неверный ID комнаты.
join-room-failed = Не удалось войти в комнату.
leave-room = Покинуть комнату
leave-room-failed = Не удалось покинуть комнату.
disconnect = Отключиться
request-start = Начать игру
request-start-no-chart = Сначала выберите онлайн-чарт.
request-start-failed = Не удалось начать.
user-list = Игроки
lock-room = { $current ->
    [true] Открыть комнату
   *[false] Закрыть комнату
}
cycle-room = { $current ->
    [true] Циклический режим
   *[false] Обычный режим
}
ready = Готов
ready-failed = Не удалось приготовиться.
cancel-ready = Отмена
room-id = ID комнаты: { $id }
download-failed = Не удалось скачать чарт.
lock-room-failed = Не удалось закрыть комнату.
cycle-room-failed = Не удалось сменить режим комнаты.
chat-placeholder = Введите сообщение...
chat-send = Отправить
chat-empty = Сообщение пустое.
chat-sent = Отправлено
chat-send-failed = Не удалось отправить сообщение.
select-chart-host-only = Выбирать чарты может только хост.
select-chart-local = Можно выбирать только онлайн-чарты.
select-chart-failed = Не удалось выбрать чарт.
select-chart-not-now = Сейчас нельзя выбрать чарт.
msg-create-room = `{ $user }` создал(а) комнату.
msg-join-room = `{ $user }` вошёл(ла) в комнату.
msg-leave-room = `{ $user }` покинул(а) комнату.
msg-new-host = `{ $user }` теперь хост.
msg-select-chart = Хост `{ $user }` выбрал чарт `{ $chart }` (#{ $id }).
msg-game-start = Хост `{ $user }` начал игру.
msg-ready = `{ $user }` готов(а).
msg-cancel-ready = `{ $user }` больше не готов(а).
msg-cancel-game = `{ $user }` отменил(а) игру.
msg-start-playing = Игра началась.
msg-played = `{ $user }` закончил(а) игру: { $score } ({ $accuracy }){ $full-combo ->
    [true] , фулл комбо.
   *[false] .
}
msg-game-end = Игра окончена.
msg-abort = `{ $user }` прервал(а) игру.
msg-room-lock = { $lock ->
    [true] Комната закрыта.
   *[false] Комната открыта.
}
msg-room-cycle = { $cycle ->
    [true] Режим комнаты: циклический.
   *[false] Режим комнаты: обычный.
}
