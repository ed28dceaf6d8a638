# The built-in records: the default character and the first favourites folder.
main-character-name = Vavi
main-character-intro = Yakında eklenecek.
default-fav-folder = Favoriler
