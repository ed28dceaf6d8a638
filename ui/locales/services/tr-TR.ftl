# Texts of the engine's scene module: the text-input dialog and the UI sound notice.

input = Giriş
input-msg = Lütfen metin girin.
input-hint = Metin girin.
cancel = İptal
confirm = Onayla
read-file-failed = Dosya okunamadı.
pasted = Panodan yapıştırıldı.
audio-backend-init-failed = Ses başlatılamadı, sessiz çalışıyor.
