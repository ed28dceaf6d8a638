# Texts of the chart grid's card menu.

select = 선택
move-to-first = 맨 앞으로 이동
move-to-last = 맨 뒤로 이동
move-before = 앞으로 이동…
move-after = 뒤로 이동…
choose-target = 대상을 선택하세요
