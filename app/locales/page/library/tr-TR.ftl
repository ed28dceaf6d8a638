# Texts of the chart library.

multi-export-title = Dışa aktarma konumunu seçin
exported = Dışa aktarıldı

label = KİTAPLIK
local = Yerel
popular = Popüler
multi-select-all = Tümünü seç
multi-select-invert = Seçimi ters çevir
multi-select-status = { $count } seçildi
order-by = Sırala: { $order }
order-desc = Azalan
order-asc = Artan
multi-export = Dışa aktar
multi-create-fav = Favori oluştur
multi-manage-fav = Favorileri yönet
multi-delete = Sil
multi-exporting = Dışa aktarılıyor ({ $current } / { $total })
page = Sayfa: { $current } / { $total }
prev-page = Önceki
next-page = Sonraki
offline-mode = Çevrim dışı modda tüm çevrim içi özellikler kapalıdır (ayarlar).
must-login = Çevrim içi chartları görmek için giriş yapın.
failed-to-load-online = Çevrim içi chartlar yüklenemedi.
multi-deleted = Silindi
multi-delete-confirm = { $count } chartı silmek istediğinize emin misiniz? Bu işlem geri alınamaz.
order-updated = Sıra güncellendi
order-update-failed-sort = Sıra yalnızca varsayılan sıralamada değiştirilebilir.
fav-created = Favori oluşturuldu
multi-added-to-fav = Favorilere eklendi
multi-removed-from-fav = Favorilerden çıkarıldı
fav-synced = Favoriler eşitlendi
fav-sync-failed = Favoriler eşitlenemedi.
multi-export-no-file = Dışa aktarmadan önce tüm chartları indirin. Eksik: { $charts }
name-empty = Ad boş olamaz
sync-to-cloud = Buluta eşitle
sync-outdated = Son eşitlemeden beri buluttaki veriler başka cihazlarca değiştirildi, yine de eşitlensin mi? (Buluttaki verilerin üzerine yazılır)
