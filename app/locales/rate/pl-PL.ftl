# Texts of the rating dialog.

rate = Oceń
filter = Filtruj według oceny
cancel = Anuluj
confirm = Potwierdź
lower-bound = Dolna granica
upper-bound = Górna granica
filter-by-tags = Filtruj według tagów
