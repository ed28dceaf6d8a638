# The built-in records: the default character and the first favourites folder.
main-character-name = Vavi
main-character-intro = 敬请期待。
default-fav-folder = 收藏夹
