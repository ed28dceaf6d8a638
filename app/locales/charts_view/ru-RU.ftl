# Texts of the chart grid's card menu.

select = Выбрать
move-to-first = В начало
move-to-last = В конец
move-before = Переместить перед…
move-after = Переместить после…
choose-target = Выберите цель
