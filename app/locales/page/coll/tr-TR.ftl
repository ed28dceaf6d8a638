# The collections page: its title and its cards.

label = KOLEKSİYONLAR
wait-for-more = Daha fazlası yolda…
name-c1 = Vodavi Rivozi
library = Kitaplık
