# Texts of the modal dialog.

notice = Hinweis
ok = OK
error = Fehler
error-copy = Fehler kopieren
error-copied = Kopiert
