# Labels of the chart orders.

time = Time
name = Name
rating = Rating
difficulty = Difficulty
