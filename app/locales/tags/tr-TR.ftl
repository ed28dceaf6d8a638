# Texts of the tags dialog.

filter = Etiketlere göre filtrele
edit = Etiketleri düzenle
invalid-tag = Geçersiz etiketler.
wanted = İstenen etiketler
unwanted = İstenmeyen etiketler
cancel = İptal
confirm = Onayla
filter-by-rating = Puana göre filtrele
regular = Normal
troll = Trol
plain = Sade
visual = Görsel
filter-me = Kendi yüklediklerim
filter-unreviewed = İncelenmemiş
filter-reviewed = Yalnızca incelenmiş
filter-stabilize = Sabitleme isteği
