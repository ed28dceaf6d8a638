# Texts of the modal dialog.

notice = Bildirim
ok = Tamam
error = Hata
error-copy = Hatayı Kopyala
error-copied = Kopyalandı
