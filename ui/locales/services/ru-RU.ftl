# Texts of the engine's scene module: the text-input dialog and the UI sound notice.

input = Ввод
input-msg = Введите текст.
input-hint = Введите текст.
cancel = Отмена
confirm = Подтвердить
read-file-failed = Не удалось прочитать файл.
pasted = Вставлено из буфера обмена.
audio-backend-init-failed = Не удалось запустить звук, игра работает без звука.
