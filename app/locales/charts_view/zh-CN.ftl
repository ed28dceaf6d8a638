# Texts of the chart grid's card menu.

select = 选择
move-to-first = 移到最前
move-to-last = 移到最后
move-before = 移到前面…
move-after = 移到后面…
choose-target = 请选择目标
