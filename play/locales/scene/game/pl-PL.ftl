# Texts of the play screen: the offset overlay, the speed label, the early end and the
# exercise range.

to = do
adjust-offset = Dostosuj przesunięcie
offset-cancel = Anuluj
offset-reset = Resetuj
offset-save = Zapisz
speed = Mnożnik prędkości
ex-time-out-of-range = Upewnij się, że czas mieści się w granicach.
ex-invalid-format = Nieprawidłowy format.
ex-time-set = Zmieniono czas.
