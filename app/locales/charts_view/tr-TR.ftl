# Texts of the chart grid's card menu.

select = Seç
move-to-first = Başa taşı
move-to-last = Sona taşı
move-before = Öncesine taşı…
move-after = Sonrasına taşı…
choose-target = Lütfen bir hedef seçin
