# The messages page
label = PESAN
load-msg-fail = Gagal memuat pesan.
no-msg = Belum ada apa-apa.
subtitle = { $author } pada { $time }
