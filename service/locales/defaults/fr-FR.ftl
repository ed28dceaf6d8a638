# The built-in records: the default character and the first favourites folder.
main-character-name = Vavi
main-character-intro = À venir.
default-fav-folder = Favoris
