# Texts of the modal dialog.

notice = Powiadomienie
ok = OK
error = Błąd
error-copy = Kopiuj błąd
error-copied = Skopiowano
