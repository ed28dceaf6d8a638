# Texts of the chart grid's card menu.

select = Select
move-to-first = Move to first
move-to-last = Move to last
move-before = Move before…
move-after = Move after…
choose-target = Please choose a target
