# The collections page: its title and its cards.

label = КОЛЛЕКЦИИ
wait-for-more = Скоро будет больше…
name-c1 = Vodavi Rivozi
library = Библиотека
