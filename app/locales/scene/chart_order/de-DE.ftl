# Labels of the chart orders.

time = Zeit
name = Name
rating = Bewertung
difficulty = Schwierigkeit
