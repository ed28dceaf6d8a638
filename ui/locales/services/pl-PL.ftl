# Texts of the engine's scene module: the text-input dialog and the UI sound notice.

input = Wprowadź
input-msg = Wprowadź tekst.
input-hint = Wpisz tekst.
cancel = Anuluj
confirm = Potwierdź
read-file-failed = Nie udało się odczytać pliku.
pasted = Wklejono ze schowka.
audio-backend-init-failed = Nie udało się uruchomić dźwięku, gra działa bez dźwięku.
