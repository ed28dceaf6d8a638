# The collections page: its title and its cards.

label = ЦУГЛУУЛГА
wait-for-more = Удахгүй нэмэгдэнэ…
name-c1 = Vodavi Rivozi
library = Номын сан
