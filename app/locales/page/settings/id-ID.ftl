# Halaman pengaturan
label = PENGATURAN
general = Umum
audio = Audio
chart = Chart
debug = Debug
about = Info
log-exporting = Mengekspor log…
item-lang = Bahasa
item-fullscreen = Mode Layar Penuh
item-vsync = VSync
item-vsync-sub = Berlaku setelah dimulai ulang
vsync-auto = Otomatis
item-resolution = Resolusi Jendela
item-resolution-sub = Mode jendela; Otomatis = ukuran bawaan
resolution-auto = Otomatis
item-high-dpi = Tampilan DPI Tinggi
item-high-dpi-sub = Berlaku setelah dimulai ulang; lebih tajam di layar HiDPI
item-monitor = Monitor
item-monitor-sub = Preferensi tersimpan; layar penuh memakai monitor utama
item-monitor-primary = Utama
item-keep-awake = Layar Tetap Menyala Saat Bermain
item-keep-awake-sub = Mencegah mode tidur dan screensaver selama bermain
item-focus-assist = Pengaturan Focus Assist
item-focus-assist-sub = Windows menahan notifikasi di game layar penuh; ini membuka pengaturan sistem
item-focus-assist-btn = Buka Pengaturan
item-offline = Mode Luring
item-offline-sub = Matikan semua fitur daring.
item-offline-sub-zuvo = Lewati chart dan papan peringkat daring; skor tidak diunggah.
item-server-status = Status Server
item-server-status-sub = Buka halaman status server di peramban.
check-status = Buka
item-mp = Multipemain
item-mp-sub = Aktifkan fitur multipemain.
item-mp-addr = Server Multipemain
item-mp-addr-sub = Sambungkan ke server multipemain khusus.
item-mp-addr-invalid = Alamat server tidak valid.
item-prefer-reduced-motion = Kurangi Gerakan
item-prefer-reduced-motion-sub = Kurangi animasi dan efek visual
item-lowq = Mode Resolusi Rendah
item-lowq-sub = Turunkan kualitas antarmuka untuk kinerja yang lebih baik.
item-clear-cache = Hapus Cache
item-cache-size-loading = Memuat…
item-cache-size = Ukuran cache: { $size }
item-clear-cache-btn = Hapus
item-cache-cleared = Cache dihapus
item-insecure = Koneksi Tidak Aman
item-insecure-sub = Izinkan perangkat lama memakai fitur daring.
item-enable-rilo = Aktifkan Rilo
item-enable-rilo-sub = Gunakan gateway Rilo agar jaringan lebih stabil.
item-rilo-gateway = Gateway Rilo
item-rilo-gateway-sub = Gunakan alamat gateway Rilo khusus.
item-rilo-gateway-invalid = Alamat gateway tidak valid.
item-auto-update = Unduh Pembaruan Otomatis
item-auto-update-sub = Mengunduh dan memasang pembaruan sendiri; jika mati, halaman unduhan dibuka di peramban
item-discord = Discord Rich Presence
item-discord-sub = Menampilkan chart saat ini di status Discord-mu (aplikasi desktop Discord harus berjalan)
item-discord-id = ID Aplikasi Discord
item-discord-id-sub = ID aplikasi dari portal pengembang Discord
item-discord-id-unset = Belum diatur
item-discord-id-invalid = ID Aplikasi Discord tidak valid (17-20 digit)
item-adjust = Penyesuaian Waktu Otomatis
item-adjust-sub = Sesuaikan offset audio dan chart secara dinamis.
item-music = Volume Musik
item-sfx = Volume SFX
item-bgm = Volume BGM
item-cali = Atur Offset
load-cali-failed = Gagal memuat audio kalibrasi.
item-preferred-sample-rate = Laju Sampel Pilihan
preferred-sample-rate-default = Bawaan Sistem
item-audio-mode = Mode Audio
item-audio-mode-sub = Preset latensi; laju/buffer di bawah lebih diutamakan
audio-mode-default = Bawaan
audio-mode-low-latency = Latensi Rendah
audio-mode-balanced = Seimbang
audio-mode-high-quality = Kualitas Tinggi
item-audio-buffer-size = Ukuran Buffer Audio
item-audio-device = Perangkat Keluaran
item-audio-device-sub = Preferensi tersimpan; pemutaran memakai perangkat bawaan sistem
item-audio-device-system = Bawaan Sistem
item-audio-stream = Aliran Audio (diminta · latensi terukur)
item-show-acc = Akurasi Waktu Nyata
item-ap-fc-indicator = Indikator AP/FC
item-ap-fc-indicator-sub = Gunakan warna garis untuk menunjukkan status AP/FC.
item-show-avg-fps = Tampilkan FPS Rata-rata
item-show-avg-fps-sub = Tampilkan FPS rata-rata di layar hasil.
item-dc-pause = Ketuk Dua Kali untuk Jeda
item-dhint = Petunjuk Serentak
item-dhint-sub = Sorot not yang harus dipukul bersamaan.
item-opt = Optimasi Chart
item-opt-sub = Tingkatkan kinerja saat bermain secara signifikan. (Jika muncul perilaku aneh, matikan ini.)
item-use-keyboard = Gunakan Papan Ketik
item-use-keyboard-sub = Aktifkan input papan ketik saat bermain. Skor tidak dapat diunggah jika aktif.
item-key-preset = Tombol Papan Ketik
item-key-preset-sub = Tombol mana yang dihitung sebagai pukulan di mode papan ketik
key-preset-any = Tombol Apa Saja
key-preset-4 = 4K (D F J K)
key-preset-6 = 6K (S D F J K L)
key-preset-8 = 8K (A S D F J K L ;)
item-ghost-warning = Peringatan Ghosting
item-ghost-warning-sub = Beri peringatan di layar hasil tentang peristiwa tombol tak terikat/hantu
item-raw-input = Pembacaan Papan Ketik Langsung (1 kHz)
item-raw-input-sub = Membaca papan ketik langsung dari server X pada 1 kHz untuk latensi pukulan lebih rendah
item-gamepad = Gamepad (evdev)
item-gamepad-sub = Kontroler Xbox dihitung sebagai tombol pukulan; perlu mode papan ketik
item-speed = Kecepatan
item-note-size = Ukuran Not
item-chart-debug = Tampilkan ID Garis
item-chart-debug-sub = Tampilkan ID dan orientasi garis.
item-touch-debug = Tampilkan Titik Sentuh
item-touch-debug-sub = Tampilkan titik sentuh pengguna.
item-export-logs = Ekspor Log
item-export-logs-sub = Ekspor log tujuh hari terakhir sebagai arsip ZIP untuk masukan.
item-export-logs-button = Ekspor
item-open-logs-folder = Folder Log
item-open-logs-folder-btn = Buka
item-explorer-integration = Integrasi Explorer
item-explorer-integration-sub = Tautan tarvo:// dan 'Impor ke Tarvo' untuk berkas .zip (per pengguna)
item-explorer-register = Daftarkan
item-explorer-unregister = Batalkan Pendaftaran
item-explorer-integration-failed = Gagal memperbarui integrasi Explorer
log-export-failed = Gagal mengekspor log
about-content =
    Tarvo v{ $version }

    Tarvo adalah game ritme nonkomersial yang digerakkan komunitas, terinspirasi oleh Velkoni.

    Tarvo adalah proyek tidak resmi yang dijalankan para pemain. Tarvo tidak memiliki hubungan lisensi, kemitraan, atau operasional dengan perusahaan pembuat Velkoni maupun tim resminya.

    Akun BiliBili: { $bilibili }
    Guild QQ: { $qq }
    Server Discord: { $discord }

    Kami sarankan bergabung dengan guild QQ atau server Discord untuk kabar terbaru dan bantuan.

    Daftar Staf (urut abjad)
    Pengembangan
    { $development }

    Operasional
    { $operations }

    Dokumentasi
    { $documentation }

    Seni
    { $art }

    Musik
    { $music }

    Audio
    { $audio }

    Pengelolaan Komunitas
    { $community }

    Lokalisasi
    { $localization }

    Dan banyak peninjau chart sukarela lainnya. Daftar lengkapnya ada di { $staff_url } .
