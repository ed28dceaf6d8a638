# The built-in records: the default character and the first favourites folder.
main-character-name = ヴァヴィ
main-character-intro = 近日追加予定。
default-fav-folder = お気に入り
