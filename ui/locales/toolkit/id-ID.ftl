# Texts of the engine's UI toolkit.

input = Masukan
input-msg = Silakan masukkan teks.
input-hint = Masukkan teks.
cancel = Batal
confirm = Konfirmasi
read-file-failed = Gagal membaca berkas.
pasted = Ditempel dari papan klip.
audio-backend-init-failed = Gagal memulai audio, berjalan tanpa suara.
