# The event scene's texts, shared with the events page: labels, hints and failure contexts.

label = ACARA
load-list-failed = Gagal memuat acara.
load-failed = Gagal memuat acara.
load-status-failed = Gagal memuat status acara.
load-ldb-failed = Gagal memuat papan peringkat acara.
join-failed = Gagal bergabung dengan acara.
scroll-down-for-more = Gulir ke bawah untuk selengkapnya...
btn-join = Gabung
btn-not-started = Belum Dimulai
btn-ongoing = Berlangsung
btn-ended = Selesai
ldb = Papan Peringkat
