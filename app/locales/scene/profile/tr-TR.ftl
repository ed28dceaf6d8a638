# The profile scene's texts: its account buttons, toasts and failure contexts.

logout = Çıkış yap
logged-out = Çıkış yapıldı.
delete = Hesabı sil
delete-confirm =
    Silme isteğini gönderdikten sonra hesabınız silinmeyi bekleme dönemine girer. Bu dönem bittiğinde hesabınız kalıcı olarak silinir ve artık giriş yapamaz ya da hesabı geri alamazsınız. Bekleme döneminde hesabınıza giriş yaparak silme isteğini iptal edebilirsiniz.
    Devam etmek istediğinize emin misiniz?
delete-failed = Hesap silinemedi.
delete-req-sent = Hesap silme isteği gönderildi.
load-user-failed = Kullanıcı bilgileri alınamadı.
edit-avatar-success = Avatar güncellendi.
edit-avatar-failed = Avatar güncellenemedi.
uploading-avatar = Avatar yükleniyor...
load-record-failed = Kayıtlar yüklenemedi.
last-login = Son giriş: { $time }
badge-admin = Yönetici
badge-sponsor = Destekçi
name-copied = Ad kopyalandı.
zuvo-login-cancelled = Zuvo Games girişi iptal edildi.
zuvo-transfer = Eski hesabı taşı
transfer-prompt = Taşınacak eski hesabın e-postası
transfer-requesting = Taşıma isteniyor...
transfer-email-sent = Onay e-postası gönderildi. Taşımayı tamamlamak için gelen kutunuzdaki bağlantıya tıklayın.
transfer-failed = Taşıma istenemedi.
web-login = Web'de giriş yap
web-login-failed = Web girişi açılamadı.
