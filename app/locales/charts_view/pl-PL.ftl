# Texts of the chart grid's card menu.

select = Zaznacz
move-to-first = Przenieś na początek
move-to-last = Przenieś na koniec
move-before = Przenieś przed…
move-after = Przenieś za…
choose-target = Wybierz cel
