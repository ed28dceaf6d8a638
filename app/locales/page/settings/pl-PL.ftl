# Strona ustawień
label = USTAWIENIA
general = Ogólne
audio = Dźwięk
chart = Chart
debug = Debugowanie
about = Informacje
log-exporting = Eksportowanie dzienników…
item-lang = Język
item-fullscreen = Pełny ekran
item-vsync = VSync
item-vsync-sub = Zadziała po ponownym uruchomieniu
vsync-auto = Auto
item-resolution = Rozdzielczość okna
item-resolution-sub = Tryb okienkowy; Auto = rozmiar domyślny
resolution-auto = Auto
item-high-dpi = Renderowanie High DPI
item-high-dpi-sub = Zadziała po ponownym uruchomieniu; ostrzejszy obraz na ekranach HiDPI
item-monitor = Monitor
item-monitor-sub = Zapisana preferencja; pełny ekran używa monitora głównego
item-monitor-primary = Główny
item-keep-awake = Nie wygaszaj ekranu podczas gry
item-keep-awake-sub = Zapobiega uśpieniu i wygaszaczowi ekranu podczas gry
item-focus-assist = Ustawienia asystenta koncentracji
item-focus-assist-sub = Windows wycisza powiadomienia w grach pełnoekranowych; otwiera ustawienia systemu
item-focus-assist-btn = Otwórz ustawienia
item-offline = Tryb offline
item-offline-sub = Wyłącz wszystkie funkcje online.
item-offline-sub-zuvo = Pomijaj charty i rankingi online; wyniki nie są wysyłane.
item-server-status = Stan serwera
item-server-status-sub = Otwórz stronę stanu serwera w przeglądarce.
check-status = Otwórz
item-mp = Tryb wieloosobowy
item-mp-sub = Włącz funkcje trybu wieloosobowego.
item-mp-addr = Serwer trybu wieloosobowego
item-mp-addr-sub = Połącz z własnym serwerem trybu wieloosobowego.
item-mp-addr-invalid = Nieprawidłowy adres serwera.
item-prefer-reduced-motion = Ogranicz ruch
item-prefer-reduced-motion-sub = Mniej animacji i efektów wizualnych
item-lowq = Tryb niskiej rozdzielczości
item-lowq-sub = Obniż jakość interfejsu, zwiększając wydajność.
item-clear-cache = Wyczyść pamięć podręczną
item-cache-size-loading = Wczytywanie…
item-cache-size = Rozmiar pamięci podręcznej: { $size }
item-clear-cache-btn = Wyczyść
item-cache-cleared = Pamięć podręczna wyczyszczona
item-insecure = Niezabezpieczone połączenie
item-insecure-sub = Pozwól starszym urządzeniom korzystać z funkcji online.
item-enable-rilo = Włącz Rilo
item-enable-rilo-sub = Użyj bramy Rilo, by połączenie było stabilniejsze.
item-rilo-gateway = Brama Rilo
item-rilo-gateway-sub = Użyj własnego adresu bramy Rilo.
item-rilo-gateway-invalid = Nieprawidłowy adres bramy.
item-auto-update = Pobieraj aktualizacje automatycznie
item-auto-update-sub = Sama pobiera i instaluje aktualizacje; po wyłączeniu strona pobierania otwiera się w przeglądarce
item-discord = Discord Rich Presence
item-discord-sub = Pokazuje bieżący chart w statusie Discorda (musi działać aplikacja Discord)
item-discord-id = ID aplikacji Discord
item-discord-id-sub = ID aplikacji z portalu deweloperów Discorda
item-discord-id-unset = Nie ustawiono
item-discord-id-invalid = Nieprawidłowe ID aplikacji Discord (17-20 cyfr)
item-adjust = Automatyczna korekta czasu
item-adjust-sub = Dynamicznie koryguj przesunięcie dźwięku i chartu.
item-music = Głośność muzyki
item-sfx = Głośność efektów
item-bgm = Głośność muzyki w tle
item-cali = Ustaw przesunięcie
load-cali-failed = Nie udało się wczytać dźwięku kalibracji.
item-preferred-sample-rate = Preferowana częstotliwość próbkowania
preferred-sample-rate-default = Domyślne systemu
item-audio-mode = Tryb dźwięku
item-audio-mode-sub = Profil opóźnienia; częstotliwość i bufor poniżej mają pierwszeństwo
audio-mode-default = Domyślny
audio-mode-low-latency = Niskie opóźnienie
audio-mode-balanced = Zrównoważony
audio-mode-high-quality = Wysoka jakość
item-audio-buffer-size = Rozmiar bufora dźwięku
item-audio-device = Urządzenie wyjściowe
item-audio-device-sub = Zapisana preferencja; odtwarzanie używa domyślnego urządzenia systemu
item-audio-device-system = Domyślne systemu
item-audio-stream = Strumień dźwięku (żądany · zmierzone opóźnienie)
item-show-acc = Dokładność na żywo
item-ap-fc-indicator = Wskaźnik AP/FC
item-ap-fc-indicator-sub = Kolor linii pokazuje stan AP/FC.
item-show-avg-fps = Pokaż średnie FPS
item-show-avg-fps-sub = Pokaż średnie FPS na ekranie wyników.
item-dc-pause = Podwójne dotknięcie, by zatrzymać
item-dhint = Podpowiedź jednoczesności
item-dhint-sub = Wyróżniaj nuty do uderzenia jednocześnie.
item-opt = Optymalizacja chartu
item-opt-sub = Znacznie zwiększa wydajność podczas gry. (Jeśli coś działa dziwnie, wyłącz.)
item-use-keyboard = Używaj klawiatury
item-use-keyboard-sub = Graj na klawiaturze. Po włączeniu wyniki nie mogą być wysyłane.
item-key-preset = Klawisze klawiatury
item-key-preset-sub = Które klawisze liczą się jako uderzenia w trybie klawiatury
key-preset-any = Dowolny klawisz
key-preset-4 = 4K (D F J K)
key-preset-6 = 6K (S D F J K L)
key-preset-8 = 8K (A S D F J K L ;)
item-ghost-warning = Ostrzeżenie o ghostingu
item-ghost-warning-sub = Ostrzegaj na ekranie wyników o nieprzypisanych/fantomowych zdarzeniach klawiszy
item-raw-input = Bezpośredni odczyt klawiatury (1 kHz)
item-raw-input-sub = Czyta klawiaturę wprost z serwera X z częstotliwością 1 kHz dla mniejszego opóźnienia
item-gamepad = Gamepad (evdev)
item-gamepad-sub = Kontrolery Xbox liczą się jako klawisze uderzeń; wymaga trybu klawiatury
item-speed = Prędkość
item-note-size = Rozmiar nut
item-chart-debug = Pokaż ID linii
item-chart-debug-sub = Wyświetlaj ID i orientację linii.
item-touch-debug = Pokaż punkty dotyku
item-touch-debug-sub = Wyświetlaj punkty dotyku użytkownika.
item-export-logs = Eksportuj dzienniki
item-export-logs-sub = Eksportuj dzienniki z ostatnich siedmiu dni jako archiwum ZIP do zgłoszenia.
item-export-logs-button = Eksportuj
item-open-logs-folder = Folder dzienników
item-open-logs-folder-btn = Otwórz
item-explorer-integration = Integracja z Eksploratorem
item-explorer-integration-sub = Linki tarvo:// i „Importuj do Tarvo” dla plików .zip (dla użytkownika)
item-explorer-register = Zarejestruj
item-explorer-unregister = Wyrejestruj
item-explorer-integration-failed = Nie udało się zmienić integracji z Eksploratorem
log-export-failed = Nie udało się wyeksportować dzienników
about-content =
    Tarvo v{ $version }

    Tarvo to niekomercyjna gra rytmiczna tworzona przez społeczność, inspirowana Velkoni.

    Tarvo to nieoficjalny projekt prowadzony przez graczy. Nie łączy go żadna licencja, partnerstwo ani działalność z firmą, która tworzy Velkoni, ani z jej oficjalnym zespołem.

    Konto BiliBili: { $bilibili }
    Gildia QQ: { $qq }
    Serwer Discord: { $discord }

    Polecamy dołączyć do gildii QQ lub serwera Discord, by śledzić nowości i uzyskać pomoc.

    Zespół (alfabetycznie)
    Programowanie
    { $development }

    Obsługa
    { $operations }

    Dokumentacja
    { $documentation }

    Grafika
    { $art }

    Muzyka
    { $music }

    Dźwięk
    { $audio }

    Zarządzanie społecznością
    { $community }

    Lokalizacja
    { $localization }

    Oraz wielu innych wolontariuszy sprawdzających charty. Pełna lista: { $staff_url } .
