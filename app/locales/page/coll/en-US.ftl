# The collections page: its title and its cards.

label = COLLECTIONS
wait-for-more = More to be expected…
name-c1 = Vodavi Rivozi
library = Library
