unknown-note-type = Jenis not tidak dikenal: { $type }.
json-parse-failed = Gagal membaca JSON chart.
judge-line-location = Di garis judge #{ $jlid }.

type-events-parse-failed = Gagal membaca event { $type }.
incline-events-parse-failed = Gagal membaca event kemiringan.
paint-events-parse-failed = Gagal membaca event lukis.
text-events-parse-failed = Gagal membaca event teks.
color-events-parse-failed = Gagal membaca event warna.
gif-events-parse-failed = Gagal membaca event gif.
illustration-load-failed = Gagal memuat ilustrasi di { $path }.
gif-load-failed = Gagal memuat gif di { $path }.
judge-line-location-name = Di garis judge #{ $jlid } ({ $name }).
hitsound-missing = Hitsound `{ $name }` tidak ada.

alpha-events-parse-failed = Gagal membaca event alpha.
rotate-events-parse-failed = Gagal membaca event rotasi.
move-events-parse-failed = Gagal membaca event gerak.

unexpected-eol = Akhir baris tak terduga.
expected-f32 = Diharapkan f32.
expected-usize = Diharapkan usize.
expected-tween = Diharapkan tween.
no-notes-inserted = Tampaknya tidak ada not di chart ini.
unknown-command = Perintah tidak dikenal: { $cmd }.
bp-error = Event bpm (bp) harus berurutan dan berada di awal file.
expected-01 = Diharapkan 0 / 1 (not asli / not palsu).
unexpected-extra = Isi tambahan tak terduga: { $next }.
line-location = Di baris #{ $lid }.

shader-load-failed = Tidak dapat memuat shader dari { $path }.
shader-not-found = Shader bawaan { $shader } tidak ditemukan.
effect-location = Di efek #{ $id }.
video-load-failed = Gagal membaca video dari { $path }.
