# The multiplayer panel

multiplayer = Multipemain
connect = Hubungkan
connect-must-login = Kamu harus masuk untuk memakai fitur multipemain.
connect-success = Berhasil terhubung.
connect-failed = Gagal terhubung.
connect-authenticate-failed = Otorisasi gagal.
reconnect = Menghubungkan ulang…
create-room = Buat Ruang
create-room-success = Ruang dibuat.
create-room-failed = Gagal membuat ruang.
create-invalid-id = ID ruang paling banyak 20 karakter dan hanya berisi A-Z, a-z, 0-9, -, dan _.
join-room = Gabung Ruang
join-room-invalid-id = ID ruang tidak valid.
join-room-failed = Gagal bergabung ke ruang.
leave-room = Keluar Ruang
leave-room-failed = Gagal keluar dari ruang.
disconnect = Putuskan
request-start = Mulai Permainan
request-start-no-chart = Pilih chart daring terlebih dahulu.
request-start-failed = Gagal memulai.
user-list = Pemain
lock-room = { $current ->
    [true] Buka Kunci Ruang
   *[false] Kunci Ruang
}
cycle-room = { $current ->
    [true] Mode Siklus
   *[false] Mode Normal
}
ready = Siap
ready-failed = Gagal bersiap.
cancel-ready = Batal
room-id = ID Ruang: { $id }
download-failed = Gagal mengunduh chart.
lock-room-failed = Gagal mengunci ruang.
cycle-room-failed = Gagal mengubah mode ruang.
chat-placeholder = Ketik pesan...
chat-send = Kirim
chat-empty = Pesan kosong.
chat-sent = Terkirim
chat-send-failed = Gagal mengirim pesan.
select-chart-host-only = Hanya host yang dapat memilih chart.
select-chart-local = Kamu hanya dapat memilih chart daring.
select-chart-failed = Gagal memilih chart.
select-chart-not-now = Kamu tidak dapat memilih chart sekarang.
msg-create-room = `{ $user }` membuat ruang.
msg-join-room = `{ $user }` bergabung ke ruang.
msg-leave-room = `{ $user }` keluar dari ruang.
msg-new-host = `{ $user }` menjadi host baru.
msg-select-chart = Host `{ $user }` memilih chart `{ $chart }` (#{ $id }).
msg-game-start = Host `{ $user }` memulai permainan.
msg-ready = `{ $user }` siap.
msg-cancel-ready = `{ $user }` batal siap.
msg-cancel-game = `{ $user }` membatalkan permainan.
msg-start-playing = Permainan dimulai.
msg-played = `{ $user }` selesai bermain: { $score } ({ $accuracy }){ $full-combo ->
    [true] , full combo.
   *[false] .
}
msg-game-end = Permainan selesai.
msg-abort = `{ $user }` menghentikan permainan.
msg-room-lock = { $lock ->
    [true] Ruang dikunci.
   *[false] Kunci ruang dibuka.
}
msg-room-cycle = { $cycle ->
    [true] Mode ruang diubah ke Siklus.
   *[false] Mode ruang diubah ke Normal.
}
