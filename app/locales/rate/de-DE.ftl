# Texts of the rating dialog.

rate = Bewerten
filter = Nach Bewertung filtern
cancel = Abbrechen
confirm = Bestätigen
lower-bound = Untergrenze
upper-bound = Obergrenze
filter-by-tags = Nach Tags filtern
