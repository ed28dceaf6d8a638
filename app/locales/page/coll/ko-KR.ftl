# The collections page: its title and its cards.

label = 컬렉션
wait-for-more = 더 많은 곡이 준비 중입니다…
name-c1 = Vodavi Rivozi
library = 라이브러리
