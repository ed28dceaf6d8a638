# The login and registration dialog
login = Masuk
login-sub = Masuk untuk mengakses fitur daring Tarvo! (Chart, acara, multipemain, dll.)
back-login = Kembali ke Masuk
register = Daftar
email = Email
username = Nama pengguna
password = Kata sandi
forget-password = Lupa kata sandi?
name-length-req = Panjang nama pengguna harus antara { $min } dan { $max } karakter.
name-has-illegal-char = Nama pengguna berisi karakter yang tidak diizinkan.
pwd-length-req = Panjang kata sandi harus antara { $min } dan { $max } karakter.
illegal-email = Email tidak diizinkan.
action-success = { $action ->
    [login] Berhasil masuk.
    [register] Berhasil mendaftar.
   *[other] _
}
action-failed = { $action ->
    [login] Gagal masuk.
    [register] Gagal mendaftar.
   *[other] _
}
email-sent = Silakan periksa kotak masuk Anda untuk email aktivasi dari Tarvo.
pending-delete-title = Permintaan penghapusan tertunda
pending-delete-message = Akun Anda memiliki permintaan penghapusan yang tertunda. Lanjutkan masuk untuk membatalkannya?
