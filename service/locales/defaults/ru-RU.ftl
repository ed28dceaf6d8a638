# The built-in records: the default character and the first favourites folder.
main-character-name = Вави
main-character-intro = Скоро будет.
default-fav-folder = Избранное
