# Texts of the chart grid's card menu.

select = Сонгох
move-to-first = Эхэнд зөөх
move-to-last = Төгсгөлд зөөх
move-before = Өмнө нь зөөх…
move-after = Дараа нь зөөх…
choose-target = Зорилтоо сонгоно уу
