# Texts of the results screen.

retry = ДАХИН
proceed = ҮРГЭЛЖЛҮҮЛЭХ
detail = ДЭЛГЭРЭНГҮЙ
new-best = ШИНЭ ДЭЭД АМЖИЛТ
max-combo = ДЭЭД КОМБО
rks-delta = RKS ӨӨРЧЛӨЛТ
accuracy = Нарийвчлал
error = Алдаа
uploading = Бичлэг илгээж байна…
uploaded = Оноо илгээгдлээ.
upload-failed = Илгээж чадсангүй.
upload-cancel = Илгээхийг цуцлах
upload-retry = Дахин илгээх
still-uploading = Бичлэгийг жагсаалт руу илгээж байна…
