# Texts of the resource-pack page.

label = ПАКЕТ РЕСУРСОВ
default = По умолчанию
load-failed = Не удалось загрузить пакеты ресурсов.
info = Информация
info-content =
    Название: { $name }
    Автор: { $author }
    Описание: { $desc }
export = Экспорт
cant-delete-builtin = Встроенный пакет ресурсов нельзя удалить.
deleted = Успешно удалено.
