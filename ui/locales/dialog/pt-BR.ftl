# Texts of the modal dialog.

notice = Aviso
ok = OK
error = Erro
error-copy = Copiar erro
error-copied = Copiado
