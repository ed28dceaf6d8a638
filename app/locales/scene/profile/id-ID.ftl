# The profile scene's texts: its account buttons, toasts and failure contexts.

logout = Keluar
logged-out = Telah keluar.
delete = Hapus Akun
delete-confirm =
    Setelah permintaan penghapusan dikirim, akunmu akan memasuki masa tunggu penghapusan. Setelah masa ini berakhir, akunmu akan dihapus secara permanen dan kamu tidak dapat lagi masuk atau memulihkannya. Selama masa tunggu, kamu dapat membatalkan permintaan dengan masuk ke akunmu.
    Yakin ingin melanjutkan?
delete-failed = Gagal menghapus akun.
delete-req-sent = Permintaan penghapusan akun telah dikirim.
load-user-failed = Gagal memuat info pengguna.
edit-avatar-success = Avatar diperbarui.
edit-avatar-failed = Gagal memperbarui avatar.
uploading-avatar = Mengunggah avatar...
load-record-failed = Gagal memuat rekaman.
last-login = Login terakhir: { $time }
badge-admin = Admin
badge-sponsor = Sponsor
name-copied = Nama disalin.
zuvo-login-cancelled = Login Zuvo Games dibatalkan.
zuvo-transfer = Pindahkan akun lama
transfer-prompt = Email akun lama yang akan dipindahkan
transfer-requesting = Meminta pemindahan...
transfer-email-sent = Email konfirmasi telah dikirim. Klik tautan di kotak masukmu untuk menyelesaikan pemindahan.
transfer-failed = Gagal meminta pemindahan.
web-login = Masuk di web
web-login-failed = Gagal membuka login web.
