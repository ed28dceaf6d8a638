# The multiplayer panel

multiplayer = Олон тоглогч
connect = Холбогдох
connect-must-login = Олон тоглогчийн горимд нэвтэрч орно уу.
connect-success = Амжилттай холбогдлоо.
connect-failed = Холбогдож чадсангүй.
connect-authenticate-failed = Зөвшөөрөл амжилтгүй.
reconnect = Дахин холбогдож байна…
create-room = Өрөө үүсгэх
create-room-success = Өрөө үүслээ.
create-room-failed = Өрөө үүсгэж чадсангүй.
create-invalid-id = Өрөөний ID 20 тэмдэгтээс ихгүй, зөвхөн A-Z, a-z, 0-9, -, _ агуулна.
join-room = Өрөөнд нэгдэх
join-room-invalid-id = Өрөөний ID буруу.
join-room-failed = Өрөөнд нэгдэж чадсангүй.
leave-room = Өрөөнөөс гарах
leave-room-failed = Өрөөнөөс гарч чадсангүй.
disconnect = Салгах
request-start = Тоглоом эхлүүлэх
request-start-no-chart = Эхлээд онлайн чарт сонгоно уу.
request-start-failed = Эхлүүлж чадсангүй.
user-list = Хэрэглэгчид
lock-room = { $current ->
    [true] Өрөөг нээх
   *[false] Өрөөг түгжих
}
cycle-room = { $current ->
    [true] Ээлжит горим
   *[false] Энгийн горим
}
ready = Бэлэн
ready-failed = Бэлэн болж чадсангүй.
cancel-ready = Цуцлах
room-id = Өрөөний ID: { $id }
download-failed = Чарт татаж чадсангүй.
lock-room-failed = Өрөөг түгжиж чадсангүй.
cycle-room-failed = Өрөөний горимыг сольж чадсангүй.
chat-placeholder = Зурвас бичих...
chat-send = Илгээх
chat-empty = Зурвас хоосон байна.
chat-sent = Илгээлээ
chat-send-failed = Зурвас илгээж чадсангүй.
select-chart-host-only = Зөвхөн эзэн чарт сонгоно.
select-chart-local = Зөвхөн онлайн чарт сонгох боломжтой.
select-chart-failed = Чарт сонгож чадсангүй.
select-chart-not-now = Одоо чарт сонгох боломжгүй.
msg-create-room = `{ $user }` өрөө үүсгэлээ.
msg-join-room = `{ $user }` өрөөнд нэгдлээ.
msg-leave-room = `{ $user }` өрөөнөөс гарлаа.
msg-new-host = `{ $user }` шинэ эзэн боллоо.
msg-select-chart = Эзэн `{ $user }` `{ $chart }` (#{ $id }) чартыг сонголоо.
msg-game-start = Эзэн `{ $user }` тоглоомыг эхлүүллээ.
msg-ready = `{ $user }` бэлэн боллоо.
msg-cancel-ready = `{ $user }` бэлэн байдлаа цуцаллаа.
msg-cancel-game = `{ $user }` тоглоомыг цуцаллаа.
msg-start-playing = Тоглоом эхэллээ.
msg-played = `{ $user }` тоглож дууслаа: { $score } ({ $accuracy }){ $full-combo ->
    [true] , бүтэн комбо.
   *[false] .
}
msg-game-end = Тоглоом дууслаа.
msg-abort = `{ $user }` тоглоомыг орхилоо.
msg-room-lock = { $lock ->
    [true] Өрөө түгжигдлээ.
   *[false] Өрөөний түгжээ нээгдлээ.
}
msg-room-cycle = { $cycle ->
    [true] Өрөөний горим Ээлжит боллоо.
   *[false] Өрөөний горим Энгийн боллоо.
}
