# The collections page: its title and its cards.

label = KOLEKCJE
wait-for-more = Więcej wkrótce…
name-c1 = Vodavi Rivozi
library = Biblioteka
