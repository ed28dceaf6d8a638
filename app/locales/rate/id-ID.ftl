# Texts of the rating dialog.

rate = Beri nilai
filter = Saring menurut peringkat
cancel = Batal
confirm = Konfirmasi
lower-bound = Batas bawah
upper-bound = Batas atas
filter-by-tags = Saring menurut tag
