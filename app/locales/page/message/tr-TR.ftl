# The messages page
label = MESAJLAR
load-msg-fail = Mesajlar yüklenemedi.
no-msg = Henüz bir şey yok.
subtitle = { $author }, { $time }
