# Texts of the results screen.

retry = ULANGI
proceed = LANJUT
detail = DETAIL
new-best = REKOR BARU
max-combo = KOMBO MAKS
rks-delta = PERUBAHAN RKS
accuracy = Akurasi
error = Galat
uploading = Mengunggah rekaman…
uploaded = Skor terunggah.
upload-failed = Gagal mengunggah.
upload-cancel = Batalkan unggahan
upload-retry = Unggah ulang
still-uploading = Mengunggah rekaman ke papan peringkat…
