# The collections page: its title and its cards.

label = コレクション
wait-for-more = 続々追加予定…
name-c1 = Vodavi Rivozi
library = ライブラリ
