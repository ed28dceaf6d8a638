# The collections page: its title and its cards.

label = COLEÇÕES
wait-for-more = Mais em breve…
name-c1 = Vodavi Rivozi
library = Biblioteca
