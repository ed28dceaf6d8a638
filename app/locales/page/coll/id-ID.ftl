# The collections page: its title and its cards.

label = KOLEKSI
wait-for-more = Nantikan yang lainnya…
name-c1 = Vodavi Rivozi
library = Pustaka
