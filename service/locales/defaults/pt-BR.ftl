# The built-in records: the default character and the first favourites folder.
main-character-name = Vavi
main-character-intro = Em breve.
default-fav-folder = Favoritos
