# Texts of the resource-pack page.

label = НӨӨЦИЙН БАГЦ
default = Үндсэн
load-failed = Нөөцийн багцыг ачаалж чадсангүй.
info = Мэдээлэл
info-content =
    Нэр: { $name }
    Зохиогч: { $author }
    Тайлбар: { $desc }
export = Экспортлох
cant-delete-builtin = Суулгасан нөөцийн багцыг устгах боломжгүй.
deleted = Амжилттай устгалаа.
