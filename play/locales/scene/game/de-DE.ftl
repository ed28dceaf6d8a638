# Texts of the play screen: the offset overlay, the speed label, the early end and the
# exercise range.

to = bis
adjust-offset = Offset anpassen
offset-cancel = Abbrechen
offset-reset = Zurücksetzen
offset-save = Speichern
speed = Geschwindigkeitsfaktor
game-over = Spiel vorbei
ex-time-out-of-range = Die Zeit muss innerhalb der Grenzen liegen.
ex-invalid-format = Ungültiges Format.
ex-time-set = Zeit geändert.
