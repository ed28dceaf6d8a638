# The built-in records: the default character and the first favourites folder.
main-character-name = 바비
main-character-intro = 추가될 예정입니다.
default-fav-folder = 즐겨찾기
