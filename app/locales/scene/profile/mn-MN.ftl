# The profile scene's texts: its account buttons, toasts and failure contexts.

logout = Гарах
logged-out = Гарлаа.
delete = Бүртгэл устгах
delete-confirm =
    Устгах хүсэлт илгээсний дараа таны бүртгэл устгалын хүлээлтийн хугацаанд орно. Энэ хугацаа дуусмагц таны бүртгэл бүрмөсөн устах бөгөөд та дахин нэвтрэх эсвэл сэргээх боломжгүй болно. Хүлээлтийн хугацаанд бүртгэлдээ нэвтэрч устгах хүсэлтээ цуцалж болно.
    Үргэлжлүүлэх үү?
delete-failed = Бүртгэлийг устгаж чадсангүй.
delete-req-sent = Бүртгэл устгах хүсэлт илгээгдлээ.
load-user-failed = Хэрэглэгчийн мэдээллийг авч чадсангүй.
edit-avatar-success = Аватар шинэчлэгдлээ.
edit-avatar-failed = Аватарыг шинэчилж чадсангүй.
uploading-avatar = Аватар байршуулж байна...
load-record-failed = Бичлэгүүдийг ачаалж чадсангүй.
last-login = Сүүлд нэвтэрсэн: { $time }
badge-admin = Админ
badge-sponsor = Ивээн тэтгэгч
name-copied = Нэр хуулагдлаа.
zuvo-login-cancelled = Zuvo Games нэвтрэлт цуцлагдлаа.
zuvo-transfer = Хуучин бүртгэл шилжүүлэх
transfer-prompt = Шилжүүлэх хуучин бүртгэлийн имэйл
transfer-requesting = Шилжүүлэх хүсэлт илгээж байна...
transfer-email-sent = Баталгаажуулах имэйл илгээлээ. Шилжүүлгийг дуусгахын тулд ирсэн захидал дахь холбоос дээр дарна уу.
transfer-failed = Шилжүүлэх хүсэлт илгээж чадсангүй.
web-login = Вэбээр нэвтрэх
web-login-failed = Вэб нэвтрэлтийг нээж чадсангүй.
