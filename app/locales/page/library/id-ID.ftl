# Texts of the chart library.

multi-export-title = Pilih lokasi ekspor
exported = Diekspor

label = PUSTAKA
local = Lokal
popular = Populer
multi-select-all = Pilih Semua
multi-select-invert = Balik Pilihan
multi-select-status = { $count } dipilih
order-by = Urutkan: { $order }
order-desc = Menurun
order-asc = Menaik
multi-export = Ekspor
multi-create-fav = Buat Favorit
multi-manage-fav = Kelola Favorit
multi-delete = Hapus
multi-exporting = Mengekspor ({ $current } / { $total })
page = Halaman: { $current } / { $total }
prev-page = Sebelumnya
next-page = Berikutnya
offline-mode = Semua fitur online dinonaktifkan karena Mode Offline (pengaturan).
must-login = Silakan masuk untuk melihat chart online.
failed-to-load-online = Gagal memuat chart online.
multi-deleted = Dihapus
multi-delete-confirm = Yakin ingin menghapus { $count } chart? Tindakan ini tidak dapat dibatalkan.
order-updated = Urutan diperbarui
order-update-failed-sort = Urutan hanya dapat diubah dalam mode urutan bawaan.
fav-created = Favorit dibuat
multi-added-to-fav = Ditambahkan ke favorit
multi-removed-from-fav = Dihapus dari favorit
fav-synced = Favorit disinkronkan
fav-sync-failed = Gagal menyinkronkan favorit.
multi-export-no-file = Unduh semua chart sebelum mengekspor. Belum ada: { $charts }
name-empty = Nama tidak boleh kosong
sync-to-cloud = Sinkronkan ke cloud
sync-outdated = Data cloud telah diubah oleh perangkat lain sejak sinkronisasi terakhir, tetap sinkronkan? (Menimpa data cloud)
