# Texts of the modal dialog.

notice = Мэдэгдэл
ok = OK
error = Алдаа
error-copy = Алдааг хуулах
error-copied = Хуулагдлаа
