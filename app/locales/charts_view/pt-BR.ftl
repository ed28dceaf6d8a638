# Texts of the chart grid's card menu.

select = Selecionar
move-to-first = Mover para o início
move-to-last = Mover para o fim
move-before = Mover antes de…
move-after = Mover depois de…
choose-target = Escolha um destino
