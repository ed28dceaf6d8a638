# The collections page: its title and its cards.

label = SAMMLUNGEN
wait-for-more = Mehr folgt bald…
name-c1 = Vodavi Rivozi
library = Bibliothek
