# The messages page
label = WIADOMOŚCI
load-msg-fail = Nie udało się wczytać wiadomości.
no-msg = Na razie nic tu nie ma.
subtitle = { $author } o { $time }
