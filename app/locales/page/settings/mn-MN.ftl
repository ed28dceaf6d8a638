# Тохиргооны хуудас
label = ТОХИРГОО
general = Ерөнхий
audio = Дуу
chart = Чарт
debug = Дибаг
about = Мэдээлэл
log-exporting = Лог гаргаж байна…
item-lang = Хэл
item-fullscreen = Бүтэн дэлгэц
item-vsync = VSync
item-vsync-sub = Дахин эхлүүлсний дараа хэрэгжинэ
vsync-auto = Автомат
item-resolution = Цонхны нягтрал
item-resolution-sub = Цонхон горим; Автомат = үндсэн хэмжээ
resolution-auto = Автомат
item-high-dpi = Өндөр DPI дүрслэл
item-high-dpi-sub = Дахин эхлүүлсний дараа хэрэгжинэ; HiDPI дэлгэц дээр илүү тод
item-monitor = Дэлгэц
item-monitor-sub = Хадгалсан сонголт; бүтэн дэлгэц үндсэн дэлгэцийг ашиглана
item-monitor-primary = Үндсэн
item-keep-awake = Тоглох үед дэлгэцийг асаалттай байлгах
item-keep-awake-sub = Тоглолтын үеэр унтах горим, дэлгэц хамгаалагчийг хориглоно
item-focus-assist = Төвлөрлийн туслахын тохиргоо
item-focus-assist-sub = Windows бүтэн дэлгэцийн тоглоомд мэдэгдлийг нуудаг; системийн тохиргоог нээнэ
item-focus-assist-btn = Тохиргоо нээх
item-offline = Офлайн горим
item-offline-sub = Бүх онлайн боломжийг унтраана.
item-offline-sub-zuvo = Онлайн чарт, чансааг алгасна; оноо илгээгдэхгүй.
item-server-status = Серверийн төлөв
item-server-status-sub = Серверийн төлөвийн хуудсыг хөтөч дээр нээнэ.
check-status = Нээх
item-mp = Олон тоглогч
item-mp-sub = Олон тоглогчийн боломжийг асаана.
item-mp-addr = Олон тоглогчийн сервер
item-mp-addr-sub = Өөрийн олон тоглогчийн серверт холбогдоно.
item-mp-addr-invalid = Серверийн хаяг буруу байна.
item-prefer-reduced-motion = Хөдөлгөөнийг багасгах
item-prefer-reduced-motion-sub = Хөдөлгөөнт дүрс, харааны эффектийг багасгана
item-lowq = Бага нягтралын горим
item-lowq-sub = Интерфэйсийн чанарыг бууруулж, гүйцэтгэлийг нэмэгдүүлнэ.
item-clear-cache = Кэш цэвэрлэх
item-cache-size-loading = Ачаалж байна…
item-cache-size = Кэшийн хэмжээ: { $size }
item-clear-cache-btn = Цэвэрлэх
item-cache-cleared = Кэш цэвэрлэгдлээ
item-insecure = Аюулгүй бус холболт
item-insecure-sub = Хуучин төхөөрөмжид онлайн боломжийг ашиглуулна.
item-enable-rilo = Rilo асаах
item-enable-rilo-sub = Сүлжээг тогтвортой болгохын тулд Rilo гарцыг ашиглана.
item-rilo-gateway = Rilo гарц
item-rilo-gateway-sub = Өөрийн Rilo гарцын хаягийг ашиглана.
item-rilo-gateway-invalid = Гарцын хаяг буруу байна.
item-auto-update = Шинэчлэлийг автоматаар татах
item-auto-update-sub = Шинэчлэлийг өөрөө татаж суулгана; унтраалттай үед татах хуудас хөтөч дээр нээгдэнэ
item-discord = Discord Rich Presence
item-discord-sub = Одоогийн чартыг Discord төлөвт харуулна (Discord ширээний апп ажиллаж байх шаардлагатай)
item-discord-id = Discord апп ID
item-discord-id-sub = Discord хөгжүүлэгчийн порталын аппликейшн ID
item-discord-id-unset = Тохируулаагүй
item-discord-id-invalid = Discord апп ID буруу байна (17-20 оронтой)
item-adjust = Хугацааны автомат тохируулга
item-adjust-sub = Дуу ба чартын зөрүүг динамикаар тохируулна.
item-music = Хөгжмийн дуу
item-sfx = Эффектийн дуу
item-bgm = Арын хөгжмийн дуу
item-cali = Зөрүү тохируулах
load-cali-failed = Тохируулгын дууг ачаалж чадсангүй.
item-preferred-sample-rate = Илүүд үзэх дээжлэлийн давтамж
preferred-sample-rate-default = Системийн үндсэн
item-audio-mode = Дууны горим
item-audio-mode-sub = Саатлын урьдчилсан тохиргоо; доорх давтамж/буфер давуу
audio-mode-default = Үндсэн
audio-mode-low-latency = Бага саатал
audio-mode-balanced = Тэнцвэртэй
audio-mode-high-quality = Өндөр чанар
item-audio-buffer-size = Дууны буферийн хэмжээ
item-audio-device = Гаралтын төхөөрөмж
item-audio-device-sub = Хадгалсан сонголт; тоглуулалт системийн үндсэн төхөөрөмжийг ашиглана
item-audio-device-system = Системийн үндсэн
item-audio-stream = Дууны урсгал (хүссэн · хэмжсэн саатал)
item-show-acc = Бодит цагийн нарийвчлал
item-ap-fc-indicator = AP/FC заагч
item-ap-fc-indicator-sub = Шугамын өнгөөр AP/FC төлөвийг харуулна.
item-show-avg-fps = Дундаж FPS харуулах
item-show-avg-fps-sub = Үр дүнгийн дэлгэцэнд дундаж FPS харуулна.
item-dc-pause = Хоёр товшиж түр зогсоох
item-dhint = Зэрэг цохилтын сануулга
item-dhint-sub = Зэрэг цохих ноотуудыг тодруулна.
item-opt = Чартын оновчлол
item-opt-sub = Тоглох үеийн гүйцэтгэлийг ихээхэн сайжруулна. (Хачин зан гарвал унтраана уу.)
item-use-keyboard = Гар ашиглах
item-use-keyboard-sub = Гараар тоглоно. Асаалттай үед оноо илгээх боломжгүй.
item-key-preset = Гарын товчнууд
item-key-preset-sub = Гарын горимд аль товчнууд цохилтод тооцогдох
key-preset-any = Дурын товч
key-preset-4 = 4K (D F J K)
key-preset-6 = 6K (S D F J K L)
key-preset-8 = 8K (A S D F J K L ;)
item-ghost-warning = Ghosting сануулга
item-ghost-warning-sub = Холбогдоогүй/хий товчны үйлдлийн талаар үр дүнгийн дэлгэцэнд сануулна
item-raw-input = Гарыг шууд унших (1 кГц)
item-raw-input-sub = Цохилтын саатлыг багасгахын тулд гарыг X серверээс 1 кГц-ээр шууд уншина
item-gamepad = Геймпад (evdev)
item-gamepad-sub = Xbox контроллер цохилтын товчинд тооцогдоно; гарын горим шаардлагатай
item-speed = Хурд
item-note-size = Нотын хэмжээ
item-chart-debug = Шугамын ID харуулах
item-chart-debug-sub = Шугамын ID ба чиглэлийг харуулна.
item-touch-debug = Хүрэлтийн цэг харуулах
item-touch-debug-sub = Хэрэглэгчийн хүрсэн цэгийг харуулна.
item-export-logs = Лог гаргах
item-export-logs-sub = Сүүлийн долоо хоногийн логийг санал хүсэлтэд зориулж ZIP архиваар гаргана.
item-export-logs-button = Гаргах
item-open-logs-folder = Логийн хавтас
item-open-logs-folder-btn = Нээх
item-explorer-integration = Explorer-ийн холболт
item-explorer-integration-sub = tarvo:// холбоос ба .zip файлд 'Tarvo руу импортлох' (хэрэглэгч бүрт)
item-explorer-register = Бүртгэх
item-explorer-unregister = Бүртгэл цуцлах
item-explorer-integration-failed = Explorer-ийн холболтыг шинэчилж чадсангүй
log-export-failed = Лог гаргаж чадсангүй
about-content =
    Tarvo v{ $version }

    Tarvo бол Velkoni-оос санаа авсан, олон нийтийн хөтөлдөг арилжааны бус хэмнэлийн тоглоом юм.

    Tarvo бол тоглогчдын удирддаг албан бус төсөл бөгөөд Velkoni-г бүтээдэг компани, түүний албан ёсны багтай лиценз, түншлэл, үйл ажиллагааны ямар ч холбоогүй.

    BiliBili бүртгэл: { $bilibili }
    QQ гильд: { $qq }
    Discord сервер: { $discord }

    Шинэ мэдээ авах, тусламж авахын тулд QQ гильд эсвэл Discord серверт нэгдэхийг зөвлөж байна.

    Багийн жагсаалт (цагаан толгойн дарааллаар)
    Хөгжүүлэлт
    { $development }

    Үйл ажиллагаа
    { $operations }

    Баримт бичиг
    { $documentation }

    Урлаг
    { $art }

    Хөгжим
    { $music }

    Дуу
    { $audio }

    Олон нийтийн удирдлага
    { $community }

    Орчуулга
    { $localization }

    Мөн олон сайн дурын чарт шалгагчид. Бүрэн жагсаалтыг { $staff_url } хаягаас үзнэ үү.
