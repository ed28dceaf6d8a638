# Texts of the results screen.

retry = TEKRAR
proceed = DEVAM
detail = AYRINTILAR
new-best = YENİ REKOR
max-combo = MAKS. KOMBO
rks-delta = RKS DEĞİŞİMİ
accuracy = Doğruluk
error = Sapma
uploading = Kayıt yükleniyor…
uploaded = Skor yüklendi.
upload-failed = Yükleme başarısız.
upload-cancel = Yüklemeyi iptal et
upload-retry = Yeniden yükle
still-uploading = Kayıt sıralamaya yükleniyor…
