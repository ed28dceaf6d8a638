# The multiplayer panel

multiplayer = Mehrspieler
connect = Verbinden
connect-must-login = Melde dich an, um den Mehrspielermodus zu nutzen.
connect-success = Erfolgreich verbunden.
connect-failed = Verbindung fehlgeschlagen.
connect-authenticate-failed = Autorisierung fehlgeschlagen.
reconnect = Verbinde erneut…
create-room = Raum erstellen
create-room-success = Raum erstellt.
create-room-failed = Raum konnte nicht erstellt werden.
create-invalid-id = Eine Raum-ID darf höchstens 20 Zeichen lang sein und nur A-Z, a-z, 0-9, - und _ enthalten.
join-room = Raum beitreten
join-room-invalid-id = Ungültige Raum-ID.
join-room-failed = Beitritt zum Raum fehlgeschlagen.
leave-room = Raum verlassen
leave-room-failed = Raum konnte nicht verlassen werden.
disconnect = Trennen
request-start = Spiel starten
request-start-no-chart = Wähle zuerst ein Online-Chart.
request-start-failed = Start fehlgeschlagen.
user-list = Spieler
lock-room = { $current ->
    [true] Raum entsperren
   *[false] Raum sperren
}
cycle-room = { $current ->
    [true] Zyklusmodus
   *[false] Normalmodus
}
ready = Bereit
ready-failed = Bereitmachen fehlgeschlagen.
cancel-ready = Abbrechen
room-id = Raum-ID: { $id }
download-failed = Chart konnte nicht heruntergeladen werden.
lock-room-failed = Raum konnte nicht gesperrt werden.
cycle-room-failed = Raummodus konnte nicht geändert werden.
chat-placeholder = Nachricht eingeben...
chat-send = Senden
chat-empty = Die Nachricht ist leer.
chat-sent = Gesendet
chat-send-failed = Nachricht konnte nicht gesendet werden.
select-chart-host-only = Nur der Host kann Charts auswählen.
select-chart-local = Du kannst nur Online-Charts auswählen.
select-chart-failed = Chart konnte nicht ausgewählt werden.
select-chart-not-now = Du kannst jetzt kein Chart auswählen.
msg-create-room = `{ $user }` hat den Raum erstellt.
msg-join-room = `{ $user }` ist dem Raum beigetreten.
msg-leave-room = `{ $user }` hat den Raum verlassen.
msg-new-host = `{ $user }` ist der neue Host.
msg-select-chart = Der Host `{ $user }` hat das Chart `{ $chart }` (#{ $id }) gewählt.
msg-game-start = Der Host `{ $user }` hat das Spiel gestartet.
msg-ready = `{ $user }` ist bereit.
msg-cancel-ready = `{ $user }` ist nicht mehr bereit.
msg-cancel-game = `{ $user }` hat das Spiel abgebrochen.
msg-start-playing = Das Spiel hat begonnen.
msg-played = `{ $user }` hat fertig gespielt: { $score } ({ $accuracy }){ $full-combo ->
    [true] , Full Combo.
   *[false] .
}
msg-game-end = Das Spiel ist beendet.
msg-abort = `{ $user }` hat das Spiel aufgegeben.
msg-room-lock = { $lock ->
    [true] Raum gesperrt.
   *[false] Raum entsperrt.
}
msg-room-cycle = { $cycle ->
    [true] Raummodus auf Zyklus geändert.
   *[false] Raummodus auf Normal geändert.
}
