# The collections page: its title and its cards.

label = BỘ SƯU TẬP
wait-for-more = Sắp có thêm…
name-c1 = Vodavi Rivozi
library = Thư viện
