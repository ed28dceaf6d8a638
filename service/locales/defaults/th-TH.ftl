# The built-in records: the default character and the first favourites folder.
main-character-name = วาวี
main-character-intro = จะเพิ่มเร็ว ๆ นี้
default-fav-folder = รายการโปรด
