# The login and registration dialog
login = Нэвтрэх
login-sub = Tarvo-гийн онлайн боломжуудыг ашиглахын тулд нэвтэрнэ үү! (Чарт, арга хэмжээ, олон тоглогч гэх мэт)
back-login = Нэвтрэх рүү буцах
register = Бүртгүүлэх
email = Имэйл
username = Хэрэглэгчийн нэр
password = Нууц үг
forget-password = Нууц үгээ мартсан уу?
name-length-req = Хэрэглэгчийн нэр { $min }-аас { $max } тэмдэгттэй байх ёстой.
name-has-illegal-char = Хэрэглэгчийн нэрэнд зөвшөөрөгдөөгүй тэмдэгт байна.
pwd-length-req = Нууц үг { $min }-аас { $max } тэмдэгттэй байх ёстой.
illegal-email = Зөвшөөрөгдөөгүй имэйл.
action-success = { $action ->
    [login] Нэвтэрлээ.
    [register] Амжилттай бүртгүүллээ.
   *[other] _
}
action-failed = { $action ->
    [login] Нэвтэрч чадсангүй.
    [register] Бүртгүүлж чадсангүй.
   *[other] _
}
email-sent = Tarvo-гоос ирсэн идэвхжүүлэх имэйлийг ирсэн захидлаасаа шалгана уу.
pending-delete-title = Устгах хүсэлт хүлээгдэж байна
pending-delete-message = Таны бүртгэлд хүлээгдэж буй устгах хүсэлт байна. Нэвтэрч үргэлжлүүлээд хүсэлтийг цуцлах уу?
