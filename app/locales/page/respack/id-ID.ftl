# Texts of the resource-pack page.

label = PAKET SUMBER DAYA
default = Bawaan
load-failed = Gagal memuat paket sumber daya.
info = Info
info-content =
    Nama: { $name }
    Pembuat: { $author }
    Deskripsi: { $desc }
export = Ekspor
cant-delete-builtin = Paket sumber daya bawaan tidak dapat dihapus.
deleted = Berhasil dihapus.
