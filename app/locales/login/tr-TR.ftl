# The login and registration dialog
login = Giriş yap
login-sub = Tarvo'nun çevrim içi özelliklerine erişmek için giriş yap! (Chartlar, etkinlikler, çok oyunculu vb.)
back-login = Girişe dön
register = Kayıt ol
email = E-posta
username = Kullanıcı adı
password = Şifre
forget-password = Şifreni mi unuttun?
name-length-req = Kullanıcı adı { $min } ile { $max } karakter arasında olmalıdır.
name-has-illegal-char = Kullanıcı adı izin verilmeyen karakterler içeriyor.
pwd-length-req = Şifre { $min } ile { $max } karakter arasında olmalıdır.
illegal-email = İzin verilmeyen e-posta.
action-success = { $action ->
    [login] Giriş yapıldı.
    [register] Kayıt başarılı.
   *[other] _
}
action-failed = { $action ->
    [login] Giriş yapılamadı.
    [register] Kayıt olunamadı.
   *[other] _
}
email-sent = Lütfen gelen kutunda Tarvo'dan gelen etkinleştirme e-postasını kontrol et.
pending-delete-title = Bekleyen silme isteği
pending-delete-message = Hesabının bekleyen bir silme isteği var. İsteği iptal etmek için girişe devam edilsin mi?
