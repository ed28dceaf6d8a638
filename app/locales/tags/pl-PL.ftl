# Texts of the tags dialog.

filter = Filtruj według tagów
edit = Edytuj tagi
invalid-tag = Nieprawidłowe tagi.
wanted = Pożądane tagi
unwanted = Niepożądane tagi
cancel = Anuluj
confirm = Potwierdź
filter-by-rating = Filtruj według oceny
regular = Zwykłe
troll = Troll
plain = Proste
visual = Wizualne
filter-me = Przesłane przeze mnie
filter-unreviewed = Niezweryfikowane
filter-reviewed = Tylko zweryfikowane
filter-stabilize = Prośba o stabilizację
