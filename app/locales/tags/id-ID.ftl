# Texts of the tags dialog.

filter = Saring menurut tag
edit = Ubah tag
invalid-tag = Tag tidak valid.
wanted = Tag yang diinginkan
unwanted = Tag yang tidak diinginkan
cancel = Batal
confirm = Konfirmasi
filter-by-rating = Saring menurut peringkat
regular = Reguler
troll = Troll
plain = Polos
visual = Visual
filter-me = Diunggah sendiri
filter-unreviewed = Belum ditinjau
filter-reviewed = Hanya yang ditinjau
filter-stabilize = Permintaan stabilisasi
