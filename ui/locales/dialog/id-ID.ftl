# Texts of the modal dialog.

notice = Pemberitahuan
ok = OK
error = Galat
error-copy = Salin Galat
error-copied = Disalin
