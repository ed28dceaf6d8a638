# The home page
play = Main
event = Acara
respack = Paket Sumber Daya
search = Cari
not-opened = Belum tersedia.
not-logged-in = Belum Masuk
failed-to-update = Gagal mengambil info pengguna.
note-try-login-again = Coba masuk lagi.
update = Pembaruan v{ $version }
update-desc = Tanggal: { $date }
    Deskripsi: { $desc }
update-ignore = Abaikan
update-go = Lihat
update-download-failed = Gagal mengunduh pembaruan
update-install-failed = Gagal memasang pembaruan
change-char = Ganti Karakter (Web)
offline-unavailable = Tidak tersedia saat luring.
startup-notes-title = Pemberitahuan saat mulai
data-moved-aside = Berkas data tidak dapat dibaca dan disisihkan sebagai { $name }; permainan dimulai dengan pengaturan bawaan. Tidak ada yang dihapus.
charts-skipped = { $count } folder chart tidak ditambahkan ke pustaka: { $folders }. Tidak ada yang dihapus.
collections-unreadable = { $count } koleksi favorit tidak dapat dibaca dan dibiarkan apa adanya. Tidak ada yang dihapus.
