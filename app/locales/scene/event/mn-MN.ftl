# The event scene's texts, shared with the events page: labels, hints and failure contexts.

label = АРГА ХЭМЖЭЭ
load-list-failed = Арга хэмжээнүүдийг ачаалж чадсангүй.
load-failed = Арга хэмжээг ачаалж чадсангүй.
load-status-failed = Арга хэмжээний төлөвийг ачаалж чадсангүй.
load-ldb-failed = Арга хэмжээний чансааг ачаалж чадсангүй.
join-failed = Арга хэмжээнд нэгдэж чадсангүй.
scroll-down-for-more = Дэлгэрэнгүйг доош гүйлгэж үзнэ үү...
btn-join = Нэгдэх
btn-not-started = Эхлээгүй
btn-ongoing = Явагдаж байна
btn-ended = Дууссан
ldb = Чансаа
