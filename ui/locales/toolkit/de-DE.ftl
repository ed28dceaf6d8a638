# Texts of the engine's UI toolkit.

input = Eingabe
input-msg = Bitte Text eingeben.
input-hint = Text eingeben.
cancel = Abbrechen
confirm = Bestätigen
read-file-failed = Datei konnte nicht gelesen werden.
pasted = Aus der Zwischenablage eingefügt.
audio-backend-init-failed = Audio-Backend konnte nicht gestartet werden, es läuft ohne Ton.
