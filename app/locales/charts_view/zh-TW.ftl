# Texts of the chart grid's card menu.

select = 選擇
move-to-first = 移到最前
move-to-last = 移到最後
move-before = 移到前面…
move-after = 移到後面…
choose-target = 請選擇目標
