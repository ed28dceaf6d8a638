# The collections page: its title and its cards.

label = คอลเลกชัน
wait-for-more = รอติดตามเพิ่มเติม…
name-c1 = Vodavi Rivozi
library = คลังเพลง
