# Labels of the chart orders.

time = Czas
name = Nazwa
rating = Ocena
difficulty = Trudność
