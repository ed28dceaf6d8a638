# Страница настроек
label = НАСТРОЙКИ
general = Общие
audio = Звук
chart = Чарт
debug = Отладка
about = О программе
log-exporting = Экспорт журналов…
item-lang = Язык
item-fullscreen = Полноэкранный режим
item-vsync = Вертикальная синхронизация
item-vsync-sub = Применяется после перезапуска
vsync-auto = Авто
item-resolution = Разрешение окна
item-resolution-sub = Оконный режим; Авто = размер по умолчанию
resolution-auto = Авто
item-high-dpi = Отрисовка с высоким DPI
item-high-dpi-sub = Применяется после перезапуска; чётче на экранах HiDPI
item-monitor = Монитор
item-monitor-sub = Сохраняемая настройка; полноэкранный режим использует основной монитор
item-monitor-primary = Основной
item-keep-awake = Не гасить экран во время игры
item-keep-awake-sub = Не даёт уйти в сон и включить заставку во время игры
item-focus-assist = Настройки фокусировки внимания
item-focus-assist-sub = Windows скрывает уведомления в полноэкранных играх; открывает системные настройки
item-focus-assist-btn = Открыть настройки
item-offline = Автономный режим
item-offline-sub = Отключить все сетевые функции.
item-offline-sub-zuvo = Пропускать сетевые чарты и таблицы лидеров; результаты не отправляются.
item-server-status = Состояние сервера
item-server-status-sub = Открыть страницу состояния сервера в браузере.
check-status = Открыть
item-mp = Мультиплеер
item-mp-sub = Включить функции мультиплеера.
item-mp-addr = Сервер мультиплеера
item-mp-addr-sub = Подключиться к своему серверу мультиплеера.
item-mp-addr-invalid = Неверный адрес сервера.
item-prefer-reduced-motion = Меньше движения
item-prefer-reduced-motion-sub = Уменьшить анимации и визуальные эффекты
item-lowq = Режим низкого разрешения
item-lowq-sub = Снизить качество интерфейса ради производительности.
item-clear-cache = Очистить кэш
item-cache-size-loading = Загрузка…
item-cache-size = Размер кэша: { $size }
item-clear-cache-btn = Очистить
item-cache-cleared = Кэш очищен
item-insecure = Небезопасное соединение
item-insecure-sub = Позволить старым устройствам пользоваться сетевыми функциями.
item-enable-rilo = Включить Rilo
item-enable-rilo-sub = Использовать шлюз Rilo для более стабильной сети.
item-rilo-gateway = Шлюз Rilo
item-rilo-gateway-sub = Использовать свой адрес шлюза Rilo.
item-rilo-gateway-invalid = Неверный адрес шлюза.
item-auto-update = Загружать обновления автоматически
item-auto-update-sub = Сама скачивает и устанавливает обновления; если выключено, страница загрузки открывается в браузере
item-discord = Discord Rich Presence
item-discord-sub = Показывает текущий чарт в статусе Discord (нужно запущенное приложение Discord)
item-discord-id = ID приложения Discord
item-discord-id-sub = ID приложения с портала разработчиков Discord
item-discord-id-unset = Не задан
item-discord-id-invalid = Неверный ID приложения Discord (17–20 цифр)
item-adjust = Автоматическая подстройка времени
item-adjust-sub = Динамически подстраивать смещение звука и чарта.
item-music = Громкость музыки
item-sfx = Громкость эффектов
item-bgm = Громкость фоновой музыки
item-cali = Настроить смещение
load-cali-failed = Не удалось загрузить звук калибровки.
item-preferred-sample-rate = Предпочитаемая частота дискретизации
preferred-sample-rate-default = Системная
item-audio-mode = Режим звука
item-audio-mode-sub = Предустановка задержки; частота/буфер ниже важнее
audio-mode-default = По умолчанию
audio-mode-low-latency = Низкая задержка
audio-mode-balanced = Сбалансированный
audio-mode-high-quality = Высокое качество
item-audio-buffer-size = Размер звукового буфера
item-audio-device = Устройство вывода
item-audio-device-sub = Сохраняемая настройка; воспроизведение идёт через системное устройство по умолчанию
item-audio-device-system = Системное
item-audio-stream = Звуковой поток (запрошено · измеренная задержка)
item-show-acc = Точность в реальном времени
item-ap-fc-indicator = Индикатор AP/FC
item-ap-fc-indicator-sub = Цвет линии показывает состояние AP/FC.
item-show-avg-fps = Показывать средний FPS
item-show-avg-fps-sub = Показывать средний FPS на экране результатов.
item-dc-pause = Пауза двойным касанием
item-dhint = Подсказка одновременных нот
item-dhint-sub = Выделять ноты, которые нужно нажать одновременно.
item-opt = Оптимизация чарта
item-opt-sub = Заметно повышает производительность в игре. (При странном поведении отключите.)
item-use-keyboard = Использовать клавиатуру
item-use-keyboard-sub = Играть на клавиатуре. Результаты при этом нельзя отправить.
item-key-preset = Клавиши клавиатуры
item-key-preset-sub = Какие клавиши считаются нажатиями в режиме клавиатуры
key-preset-any = Любая клавиша
key-preset-4 = 4K (D F J K)
key-preset-6 = 6K (S D F J K L)
key-preset-8 = 8K (A S D F J K L ;)
item-ghost-warning = Предупреждение о гостинге
item-ghost-warning-sub = Предупреждать на экране результатов о непривязанных/фантомных нажатиях
item-raw-input = Прямой опрос клавиатуры (1 кГц)
item-raw-input-sub = Читает клавиатуру напрямую с X-сервера на 1 кГц для меньшей задержки
item-gamepad = Геймпад (evdev)
item-gamepad-sub = Контроллеры Xbox считаются клавишами нажатия; нужен режим клавиатуры
item-speed = Скорость
item-note-size = Размер нот
item-chart-debug = Показывать ID линий
item-chart-debug-sub = Показывать ID и ориентацию линий.
item-touch-debug = Показывать точки касания
item-touch-debug-sub = Показывать точки касания пользователя.
item-export-logs = Экспорт журналов
item-export-logs-sub = Экспортировать журналы за последние семь дней в ZIP-архив для отзыва.
item-export-logs-button = Экспорт
item-open-logs-folder = Папка журналов
item-open-logs-folder-btn = Открыть
item-explorer-integration = Интеграция с проводником
item-explorer-integration-sub = Ссылки tarvo:// и «Импортировать в Tarvo» для файлов .zip (для пользователя)
item-explorer-register = Зарегистрировать
item-explorer-unregister = Отменить регистрацию
item-explorer-integration-failed = Не удалось изменить интеграцию с проводником
log-export-failed = Не удалось экспортировать журналы
about-content =
    Tarvo v{ $version }

    Tarvo — некоммерческая ритм-игра, создаваемая сообществом и вдохновлённая Velkoni.

    Tarvo — неофициальный проект игроков. Он не связан лицензией, партнёрством или совместной работой ни с компанией, которая делает Velkoni, ни с её официальной командой.

    Аккаунт BiliBili: { $bilibili }
    Гильдия QQ: { $qq }
    Сервер Discord: { $discord }

    Советуем вступить в гильдию QQ или на сервер Discord, чтобы следить за новостями и получать помощь.

    Команда (по алфавиту)
    Разработка
    { $development }

    Сопровождение
    { $operations }

    Документация
    { $documentation }

    Графика
    { $art }

    Музыка
    { $music }

    Звук
    { $audio }

    Управление сообществом
    { $community }

    Локализация
    { $localization }

    А также многие добровольные проверяющие чартов. Полный список: { $staff_url } .
