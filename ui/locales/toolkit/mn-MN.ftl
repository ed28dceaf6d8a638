# Texts of the engine's UI toolkit.

input = Оруулах
input-msg = Текст оруулна уу.
input-hint = Текст оруулах.
cancel = Цуцлах
confirm = Батлах
read-file-failed = Файлыг уншиж чадсангүй.
pasted = Санах ойгоос буулгалаа.
audio-backend-init-failed = Аудиог эхлүүлж чадсангүй, дуугүй горимоор ажиллана.
