# The home page
play = Тоглох
event = Арга хэмжээ
respack = Нөөцийн багц
search = Хайх
not-opened = Одоохондоо боломжгүй.
not-logged-in = Нэвтрээгүй
failed-to-update = Хэрэглэгчийн мэдээллийг авч чадсангүй.
note-try-login-again = Дахин нэвтэрч үзнэ үү.
update = v{ $version } шинэчлэл
update-desc = Огноо: { $date }
    Тайлбар: { $desc }
update-ignore = Үл тоох
update-go = Харах
update-download-failed = Шинэчлэлийг татаж чадсангүй
update-install-failed = Шинэчлэлийг суулгаж чадсангүй
change-char = Дүр солих (Веб)
offline-unavailable = Офлайн үед боломжгүй.
startup-notes-title = Эхлэлийн мэдэгдэл
data-moved-aside = Өгөгдлийн файлыг уншиж чадаагүй тул { $name } нэрээр хадгалж, анхны тохиргоогоор эхэллээ. Юу ч устгагдаагүй.
charts-skipped = { $count } чартын хавтсыг санд нэмээгүй: { $folders }. Юу ч устгагдаагүй.
collections-unreadable = { $count } дуртай цуглуулгыг уншиж чадаагүй тул хэвээр нь үлдээлээ. Юу ч устгагдаагүй.
