# The built-in records: the default character and the first favourites folder.
main-character-name = Vavi
main-character-intro = Sẽ sớm bổ sung.
default-fav-folder = Yêu thích
