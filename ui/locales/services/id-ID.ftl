# Texts of the engine's scene module: the text-input dialog and the UI sound notice.

input = Masukan
input-msg = Silakan masukkan teks.
input-hint = Masukkan teks.
cancel = Batal
confirm = Konfirmasi
read-file-failed = Gagal membaca berkas.
pasted = Ditempel dari papan klip.
audio-backend-init-failed = Gagal menginisialisasi backend audio, berjalan dalam mode senyap.
