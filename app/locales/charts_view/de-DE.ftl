# Texts of the chart grid's card menu.

select = Auswählen
move-to-first = An den Anfang
move-to-last = Ans Ende
move-before = Davor verschieben…
move-after = Danach verschieben…
choose-target = Bitte ein Ziel wählen
