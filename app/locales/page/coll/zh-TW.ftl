# The collections page: its title and its cards.

label = 合集
wait-for-more = 更多內容敬請期待…
name-c1 = Vodavi Rivozi
library = 曲庫
