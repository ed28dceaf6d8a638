# Labels of the chart orders.

time = Date
name = Nom
rating = Note
difficulty = Difficulté
