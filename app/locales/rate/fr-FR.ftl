# Texts of the rating dialog.

rate = Noter
filter = Filtrer par note
cancel = Annuler
confirm = Confirmer
lower-bound = Minimum
upper-bound = Maximum
filter-by-tags = Filtrer par tags
