# The collections page: its title and its cards.

label = COLLECTIONS
wait-for-more = D’autres arrivent bientôt…
name-c1 = Vodavi Rivozi
library = Bibliothèque
