# Texts of the play screen: the offset overlay, the speed label, the early end and the
# exercise range.

to = ile
adjust-offset = Ofseti Ayarla
offset-cancel = İptal
offset-reset = Sıfırla
offset-save = Kaydet
speed = Hız Çarpanı
game-over = Oyun Bitti
ex-time-out-of-range = Sürenin sınırlar içinde olduğundan emin olun.
ex-invalid-format = Geçersiz biçim.
ex-time-set = Süre değiştirildi.
