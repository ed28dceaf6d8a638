# Ayarlar sayfası
label = AYARLAR
general = Genel
audio = Ses
chart = Chart
debug = Hata ayıklama
about = Bilgi
log-exporting = Günlükler dışa aktarılıyor…
item-lang = Dil
item-fullscreen = Tam ekran
item-vsync = VSync
item-vsync-sub = Yeniden başlatınca uygulanır
vsync-auto = Otomatik
item-resolution = Pencere çözünürlüğü
item-resolution-sub = Pencere modu; Otomatik = varsayılan boyut
resolution-auto = Otomatik
item-high-dpi = Yüksek DPI çizimi
item-high-dpi-sub = Yeniden başlatınca uygulanır; HiDPI ekranlarda daha keskin
item-monitor = Monitör
item-monitor-sub = Kayıtlı tercih; tam ekran ana monitörü kullanır
item-monitor-primary = Ana monitör
item-keep-awake = Oynarken ekranı açık tut
item-keep-awake-sub = Oyun sırasında uykuyu ve ekran koruyucuyu engeller
item-focus-assist = Odaklanma yardımı ayarları
item-focus-assist-sub = Windows tam ekran oyunlarda bildirimleri gizler; sistem ayarlarını açar
item-focus-assist-btn = Ayarları aç
item-offline = Çevrimdışı mod
item-offline-sub = Tüm çevrimiçi özellikleri kapat.
item-offline-sub-zuvo = Çevrimiçi chartları ve sıralamaları atla; skorlar yüklenmez.
item-server-status = Sunucu durumu
item-server-status-sub = Sunucu durum sayfasını tarayıcıda aç.
check-status = Aç
item-mp = Çok oyunculu
item-mp-sub = Çok oyunculu özellikleri aç.
item-mp-addr = Çok oyunculu sunucu
item-mp-addr-sub = Özel bir çok oyunculu sunucuya bağlan.
item-mp-addr-invalid = Geçersiz sunucu adresi.
item-prefer-reduced-motion = Hareketi azalt
item-prefer-reduced-motion-sub = Animasyonları ve görsel efektleri azaltır
item-lowq = Düşük çözünürlük modu
item-lowq-sub = Arayüz kalitesini düşürerek performansı artırır.
item-clear-cache = Önbelleği temizle
item-cache-size-loading = Yükleniyor…
item-cache-size = Önbellek boyutu: { $size }
item-clear-cache-btn = Temizle
item-cache-cleared = Önbellek temizlendi
item-insecure = Güvensiz bağlantı
item-insecure-sub = Eski cihazların çevrimiçi özellikleri kullanmasına izin verir.
item-enable-rilo = Rilo'yu aç
item-enable-rilo-sub = Ağı daha kararlı kılmak için bir Rilo geçidi kullan.
item-rilo-gateway = Rilo geçidi
item-rilo-gateway-sub = Özel bir Rilo geçidi adresi kullan.
item-rilo-gateway-invalid = Geçersiz geçit adresi.
item-auto-update = Güncellemeleri otomatik indir
item-auto-update-sub = Güncellemeleri kendisi indirip kurar; kapalıyken indirme sayfası tarayıcıda açılır
item-discord = Discord Rich Presence
item-discord-sub = Geçerli chartı Discord durumunda gösterir (Discord masaüstü uygulaması açık olmalı)
item-discord-id = Discord uygulama kimliği
item-discord-id-sub = Discord geliştirici portalındaki uygulama kimliği
item-discord-id-unset = Ayarlanmadı
item-discord-id-invalid = Geçersiz Discord uygulama kimliği (17-20 hane)
item-adjust = Otomatik zaman ayarı
item-adjust-sub = Ses ve chart gecikmesini dinamik olarak ayarla.
item-music = Müzik sesi
item-sfx = Efekt sesi
item-bgm = Arka plan müziği sesi
item-cali = Gecikmeyi ayarla
load-cali-failed = Kalibrasyon sesi yüklenemedi.
item-preferred-sample-rate = Tercih edilen örnekleme hızı
preferred-sample-rate-default = Sistem varsayılanı
item-audio-mode = Ses modu
item-audio-mode-sub = Gecikme ön ayarı; aşağıda belirtilen hız/tampon önceliklidir
audio-mode-default = Varsayılan
audio-mode-low-latency = Düşük gecikme
audio-mode-balanced = Dengeli
audio-mode-high-quality = Yüksek kalite
item-audio-buffer-size = Ses tamponu boyutu
item-audio-device = Çıkış aygıtı
item-audio-device-sub = Kayıtlı tercih; çalma sistemin varsayılan aygıtını kullanır
item-audio-device-system = Sistem varsayılanı
item-audio-stream = Ses akışı (istenen · ölçülen gecikme)
item-show-acc = Gerçek zamanlı doğruluk
item-ap-fc-indicator = AP/FC göstergesi
item-ap-fc-indicator-sub = AP/FC durumunu çizgi rengiyle göster.
item-show-avg-fps = Ortalama FPS'yi göster
item-show-avg-fps-sub = Sonuç ekranında ortalama FPS'yi göster.
item-dc-pause = Duraklatmak için çift dokun
item-dhint = Eşzamanlı ipucu
item-dhint-sub = Aynı anda vurulacak notaları vurgula.
item-opt = Chart optimizasyonu
item-opt-sub = Oynarken performansı belirgin biçimde artırır. (Beklenmedik davranış olursa kapatın.)
item-use-keyboard = Klavye kullan
item-use-keyboard-sub = Klavyeyle oyna. Açıkken skorlar yüklenemez.
item-key-preset = Klavye tuşları
item-key-preset-sub = Klavye modunda hangi tuşlar vuruş sayılır
key-preset-any = Herhangi bir tuş
key-preset-4 = 4K (D F J K)
key-preset-6 = 6K (S D F J K L)
key-preset-8 = 8K (A S D F J K L ;)
item-ghost-warning = Ghosting uyarısı
item-ghost-warning-sub = Sonuç ekranında bağlanmamış/hayalet tuş olaylarına karşı uyar
item-raw-input = Doğrudan klavye okuma (1 kHz)
item-raw-input-sub = Daha düşük gecikme için klavyeyi X sunucusundan 1 kHz ile doğrudan okur
item-gamepad = Oyun kolu (evdev)
item-gamepad-sub = Xbox kolları vuruş tuşu sayılır; klavye modu gerekir
item-speed = Hız
item-note-size = Nota boyutu
item-chart-debug = Çizgi kimliğini göster
item-chart-debug-sub = Çizgilerin kimliklerini ve yönlerini göster.
item-touch-debug = Dokunma noktalarını göster
item-touch-debug-sub = Kullanıcının dokunma noktalarını göster.
item-export-logs = Günlükleri dışa aktar
item-export-logs-sub = Son yedi günün günlüklerini geri bildirim için ZIP arşivi olarak dışa aktar.
item-export-logs-button = Dışa aktar
item-open-logs-folder = Günlük klasörü
item-open-logs-folder-btn = Aç
item-explorer-integration = Gezgin entegrasyonu
item-explorer-integration-sub = tarvo:// bağlantıları ve .zip dosyaları için 'Tarvo'ya aktar' (kullanıcı başına)
item-explorer-register = Kaydet
item-explorer-unregister = Kaydı kaldır
item-explorer-integration-failed = Gezgin entegrasyonu güncellenemedi
log-export-failed = Günlükler dışa aktarılamadı
about-content =
    Tarvo v{ $version }

    Tarvo, Velkoni'den esinlenmiş, topluluk tarafından yürütülen ticari olmayan bir ritim oyunudur.

    Tarvo, oyuncuların yürüttüğü resmî olmayan bir projedir. Velkoni'yi yapan şirketle ya da onun resmî ekibiyle hiçbir lisans, ortaklık veya işletme ilişkisi yoktur.

    BiliBili hesabı: { $bilibili }
    QQ loncası: { $qq }
    Discord sunucusu: { $discord }

    Yeniliklerden haberdar olmak ve yardım almak için QQ loncasına ya da Discord sunucusuna katılmanızı öneririz.

    Ekip listesi (alfabetik)
    Geliştirme
    { $development }

    İşletim
    { $operations }

    Belgeler
    { $documentation }

    Sanat
    { $art }

    Müzik
    { $music }

    Ses
    { $audio }

    Topluluk yönetimi
    { $community }

    Yerelleştirme
    { $localization }

    Ve daha birçok gönüllü chart denetçisi. Tam liste için { $staff_url } adresine bakın.
