# Texts of the modal dialog.

notice = Information
ok = OK
error = Erreur
error-copy = Copier l’erreur
error-copied = Copié
