# The event scene's texts, shared with the events page: labels, hints and failure contexts.

label = ETKİNLİKLER
load-list-failed = Etkinlikler yüklenemedi.
load-failed = Etkinlik yüklenemedi.
load-status-failed = Etkinlik durumu yüklenemedi.
load-ldb-failed = Etkinlik sıralaması yüklenemedi.
join-failed = Etkinliğe katılınamadı.
scroll-down-for-more = Daha fazlası için aşağı kaydırın...
btn-join = Katıl
btn-not-started = Başlamadı
btn-ongoing = Devam ediyor
btn-ended = Sona erdi
ldb = Sıralama
