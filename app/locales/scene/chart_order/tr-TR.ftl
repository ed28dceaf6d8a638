# Labels of the chart orders.

time = Zaman
name = Ad
rating = Puan
difficulty = Zorluk
