# Labels of the chart orders.

time = Tempo
name = Nome
rating = Avaliação
difficulty = Dificuldade
