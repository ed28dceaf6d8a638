# The multiplayer panel

multiplayer = Gra wieloosobowa
connect = Połącz
connect-must-login = Musisz się zalogować, aby korzystać z gry wieloosobowej.
connect-success = Połączono.
connect-failed = Nie udało się połączyć.
connect-authenticate-failed = Autoryzacja nie powiodła się.
reconnect = Ponowne łączenie…
create-room = Utwórz pokój
create-room-success = Pokój utworzony.
create-room-failed = Nie udało się utworzyć pokoju.
create-invalid-id = ID pokoju może mieć najwyżej 20 znaków i zawierać tylko A-Z, a-z, 0-9, - oraz _.
join-room = Dołącz do pokoju
join-room-invalid-id = Nieprawidłowe ID pokoju.
join-room-failed = Nie udało się dołączyć do pokoju.
leave-room = Opuść pokój
leave-room-failed = Nie udało się opuścić pokoju.
disconnect = Rozłącz
request-start = Rozpocznij grę
request-start-no-chart = Najpierw wybierz chart online.
request-start-failed = Nie udało się rozpocząć.
user-list = Gracze
lock-room = { $current ->
    [true] Odblokuj pokój
   *[false] Zablokuj pokój
}
cycle-room = { $current ->
    [true] Tryb cykliczny
   *[false] Tryb zwykły
}
ready = Gotowy
ready-failed = Nie udało się zgłosić gotowości.
cancel-ready = Anuluj
room-id = ID pokoju: { $id }
download-failed = Nie udało się pobrać chartu.
lock-room-failed = Nie udało się zablokować pokoju.
cycle-room-failed = Nie udało się zmienić trybu pokoju.
chat-placeholder = Napisz wiadomość...
chat-send = Wyślij
chat-empty = Wiadomość jest pusta.
chat-sent = Wysłano
chat-send-failed = Nie udało się wysłać wiadomości.
select-chart-host-only = Tylko gospodarz może wybierać charty.
select-chart-local = Możesz wybierać tylko charty online.
select-chart-failed = Nie udało się wybrać chartu.
select-chart-not-now = Nie możesz teraz wybrać chartu.
msg-create-room = `{ $user }` utworzył(a) pokój.
msg-join-room = `{ $user }` dołączył(a) do pokoju.
msg-leave-room = `{ $user }` opuścił(a) pokój.
msg-new-host = `{ $user }` jest nowym gospodarzem.
msg-select-chart = Gospodarz `{ $user }` wybrał chart `{ $chart }` (#{ $id }).
msg-game-start = Gospodarz `{ $user }` rozpoczął grę.
msg-ready = `{ $user }` jest gotowy.
msg-cancel-ready = `{ $user }` nie jest już gotowy.
msg-cancel-game = `{ $user }` anulował(a) grę.
msg-start-playing = Gra się rozpoczęła.
msg-played = `{ $user }` skończył(a) grać: { $score } ({ $accuracy }){ $full-combo ->
    [true] , pełne combo.
   *[false] .
}
msg-game-end = Gra się zakończyła.
msg-abort = `{ $user }` przerwał(a) grę.
msg-room-lock = { $lock ->
    [true] Pokój zablokowany.
   *[false] Pokój odblokowany.
}
msg-room-cycle = { $cycle ->
    [true] Tryb pokoju: cykliczny.
   *[false] Tryb pokoju: zwykły.
}
