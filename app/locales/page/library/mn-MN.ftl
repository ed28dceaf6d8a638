# Texts of the chart library.

multi-export-title = Экспортлох байршлыг сонгох
exported = Экспортлогдлоо

label = САН
local = Дотоод
popular = Алдартай
multi-select-all = Бүгдийг сонгох
multi-select-invert = Сонголтыг эргүүлэх
multi-select-status = { $count } сонгосон
order-by = Эрэмбэлэх: { $order }
order-desc = Буурахаар
order-asc = Өсөхөөр
multi-export = Экспортлох
multi-create-fav = Дуртай жагсаалт үүсгэх
multi-manage-fav = Дуртай жагсаалт удирдах
multi-delete = Устгах
multi-exporting = Экспортлож байна ({ $current } / { $total })
page = Хуудас: { $current } / { $total }
prev-page = Өмнөх
next-page = Дараах
offline-mode = Офлайн горимд бүх онлайн боломж идэвхгүй (тохиргоо).
must-login = Онлайн чарт үзэхийн тулд нэвтэрнэ үү.
failed-to-load-online = Онлайн чартыг ачаалж чадсангүй.
multi-deleted = Устгасан
multi-delete-confirm = { $count } чартыг устгах уу? Үүнийг буцаах боломжгүй.
order-updated = Дараалал шинэчлэгдлээ
order-update-failed-sort = Дарааллыг зөвхөн үндсэн эрэмбэлэлтэд өөрчилнө.
fav-created = Дуртай жагсаалт үүслээ
multi-added-to-fav = Дуртай жагсаалтад нэмлээ
multi-removed-from-fav = Дуртай жагсаалтаас хаслаа
fav-synced = Дуртай жагсаалт синк хийгдлээ
fav-sync-failed = Дуртай жагсаалтыг синк хийж чадсангүй.
multi-export-no-file = Экспортлохын өмнө бүх чартыг татна уу. Дутуу: { $charts }
name-empty = Нэр хоосон байж болохгүй
sync-to-cloud = Үүл рүү синк хийх
sync-outdated = Сүүлийн синкээс хойш өөр төхөөрөмж үүлний өгөгдлийг өөрчилсөн. Тэгсэн ч синк хийх үү? (Үүлний өгөгдлийг дарж бичнэ)
