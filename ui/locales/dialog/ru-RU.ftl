# Texts of the modal dialog.

notice = Уведомление
ok = ОК
error = Ошибка
error-copy = Копировать ошибку
error-copied = Скопировано
