# The home page
play = Oyna
event = Etkinlik
respack = Kaynak Paketi
search = Ara
not-opened = Henüz kullanılamıyor.
not-logged-in = Giriş Yapılmadı
failed-to-update = Kullanıcı bilgisi alınamadı.
note-try-login-again = Tekrar giriş yapmayı deneyin.
update = v{ $version } Güncellemesi
update-desc = Tarih: { $date }
    Açıklama: { $desc }
update-ignore = Yoksay
update-go = Görüntüle
update-download-failed = Güncelleme indirilemedi
update-install-failed = Güncelleme kurulamadı
change-char = Karakteri Değiştir (Web)
offline-unavailable = Çevrimdışıyken kullanılamaz.
startup-notes-title = Başlangıç bildirimi
data-moved-aside = Veri dosyası okunamadı ve { $name } adıyla kenara alındı; oyun varsayılan ayarlarla başladı. Hiçbir şey silinmedi.
charts-skipped = { $count } chart klasörü kitaplığa eklenmedi: { $folders }. Hiçbir şey silinmedi.
collections-unreadable = { $count } favori koleksiyonu okunamadı ve olduğu gibi bırakıldı. Hiçbir şey silinmedi.
