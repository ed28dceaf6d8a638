# Texts of the chart grid's card menu.

select = Pilih
move-to-first = Pindah ke awal
move-to-last = Pindah ke akhir
move-before = Pindah sebelum…
move-after = Pindah sesudah…
choose-target = Silakan pilih target
