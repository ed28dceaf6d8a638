# The multiplayer panel

multiplayer = Çok oyunculu
connect = Bağlan
connect-must-login = Çok oyunculu özellikleri kullanmak için giriş yapmalısın.
connect-success = Bağlantı başarılı.
connect-failed = Bağlanılamadı.
connect-authenticate-failed = Yetkilendirme başarısız.
reconnect = Yeniden bağlanılıyor…
create-room = Oda oluştur
create-room-success = Oda oluşturuldu.
create-room-failed = Oda oluşturulamadı.
create-invalid-id = Oda kimliği en fazla 20 karakter olabilir ve yalnızca A-Z, a-z, 0-9, - ve _ içerebilir.
join-room = Odaya katıl
join-room-invalid-id = Geçersiz oda kimliği.
join-room-failed = Odaya katılınamadı.
leave-room = Odadan ayrıl
leave-room-failed = Odadan ayrılınamadı.
disconnect = Bağlantıyı kes
request-start = Oyunu başlat
request-start-no-chart = Önce çevrimiçi bir chart seç.
request-start-failed = Başlatılamadı.
user-list = Kullanıcılar
lock-room = { $current ->
    [true] Odanın kilidini aç
   *[false] Odayı kilitle
}
cycle-room = { $current ->
    [true] Döngü modu
   *[false] Normal mod
}
ready = Hazır
ready-failed = Hazır olunamadı.
cancel-ready = İptal
room-id = Oda kimliği: { $id }
download-failed = Chart indirilemedi.
lock-room-failed = Oda kilitlenemedi.
cycle-room-failed = Oda modu değiştirilemedi.
chat-placeholder = Bir mesaj yaz...
chat-send = Gönder
chat-empty = Mesaj boş.
chat-sent = Gönderildi
chat-send-failed = Mesaj gönderilemedi.
select-chart-host-only = Chart'ları yalnızca oda sahibi seçebilir.
select-chart-local = Yalnızca çevrimiçi chart'ları seçebilirsin.
select-chart-failed = Chart seçilemedi.
select-chart-not-now = Şu anda chart seçemezsin.
msg-create-room = `{ $user }` odayı oluşturdu.
msg-join-room = `{ $user }` odaya katıldı.
msg-leave-room = `{ $user }` odadan ayrıldı.
msg-new-host = `{ $user }` yeni oda sahibi oldu.
msg-select-chart = Oda sahibi `{ $user }` `{ $chart }` (#{ $id }) chart'ını seçti.
msg-game-start = Oda sahibi `{ $user }` oyunu başlattı.
msg-ready = `{ $user }` hazır.
msg-cancel-ready = `{ $user }` hazır olmaktan vazgeçti.
msg-cancel-game = `{ $user }` oyunu iptal etti.
msg-start-playing = Oyun başladı.
msg-played = `{ $user }` oynamayı bitirdi: { $score } ({ $accuracy }){ $full-combo ->
    [true] , full combo.
   *[false] .
}
msg-game-end = Oyun bitti.
msg-abort = `{ $user }` oyunu yarıda bıraktı.
msg-room-lock = { $lock ->
    [true] Oda kilitlendi.
   *[false] Odanın kilidi açıldı.
}
msg-room-cycle = { $cycle ->
    [true] Oda modu Döngü oldu.
   *[false] Oda modu Normal oldu.
}
