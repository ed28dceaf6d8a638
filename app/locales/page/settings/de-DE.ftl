# Die Einstellungsseite
label = EINSTELLUNGEN
general = Allgemein
audio = Audio
chart = Chart
debug = Debug
about = Info
log-exporting = Protokolle werden exportiert…
item-lang = Sprache
item-fullscreen = Vollbildmodus
item-vsync = VSync
item-vsync-sub = Wirkt nach einem Neustart
vsync-auto = Auto
item-resolution = Fensterauflösung
item-resolution-sub = Fenstermodus; Auto = Standardgröße
resolution-auto = Auto
item-high-dpi = High-DPI-Darstellung
item-high-dpi-sub = Wirkt nach einem Neustart; schärfer auf HiDPI-Bildschirmen
item-monitor = Bildschirm
item-monitor-sub = Gespeicherte Vorgabe; Vollbild nutzt den Hauptbildschirm
item-monitor-primary = Hauptbildschirm
item-keep-awake = Bildschirm beim Spielen anlassen
item-keep-awake-sub = Verhindert Ruhezustand und Bildschirmschoner während des Spiels
item-focus-assist = Fokusassistent-Einstellungen
item-focus-assist-sub = Windows unterdrückt Benachrichtigungen in Vollbildspielen; öffnet die Systemeinstellungen
item-focus-assist-btn = Einstellungen öffnen
item-offline = Offlinemodus
item-offline-sub = Alle Online-Funktionen abschalten.
item-offline-sub-zuvo = Online-Charts und Ranglisten überspringen; Ergebnisse werden nicht hochgeladen.
item-server-status = Serverstatus
item-server-status-sub = Die Statusseite des Servers im Browser öffnen.
check-status = Öffnen
item-mp = Mehrspieler
item-mp-sub = Mehrspieler-Funktionen einschalten.
item-mp-addr = Mehrspieler-Server
item-mp-addr-sub = Mit einem eigenen Mehrspieler-Server verbinden.
item-mp-addr-invalid = Ungültige Serveradresse.
item-prefer-reduced-motion = Weniger Bewegung
item-prefer-reduced-motion-sub = Animationen und visuelle Effekte verringern
item-lowq = Modus niedrige Auflösung
item-lowq-sub = Die Qualität der Oberfläche senken und die Leistung erhöhen.
item-clear-cache = Cache leeren
item-cache-size-loading = Wird geladen…
item-cache-size = Cache-Größe: { $size }
item-clear-cache-btn = Leeren
item-cache-cleared = Cache geleert
item-insecure = Unsichere Verbindung
item-insecure-sub = Alten Geräten die Online-Funktionen ermöglichen.
item-enable-rilo = Rilo einschalten
item-enable-rilo-sub = Ein Rilo-Gateway für eine stabilere Verbindung nutzen.
item-rilo-gateway = Rilo-Gateway
item-rilo-gateway-sub = Eine eigene Rilo-Gateway-Adresse verwenden.
item-rilo-gateway-invalid = Ungültige Gateway-Adresse.
item-auto-update = Updates automatisch herunterladen
item-auto-update-sub = Lädt Updates herunter und installiert sie selbst; ausgeschaltet öffnet sich die Downloadseite im Browser
item-discord = Discord Rich Presence
item-discord-sub = Zeigt den aktuellen Chart in deinem Discord-Status (die Discord-Desktop-App muss laufen)
item-discord-id = Discord-App-ID
item-discord-id-sub = Anwendungs-ID aus dem Discord-Entwicklerportal
item-discord-id-unset = Nicht gesetzt
item-discord-id-invalid = Ungültige Discord-App-ID (17–20 Ziffern)
item-adjust = Automatische Zeitanpassung
item-adjust-sub = Den Versatz von Audio und Chart laufend anpassen.
item-music = Musiklautstärke
item-sfx = Effektlautstärke
item-bgm = Hintergrundmusik
item-cali = Versatz einstellen
load-cali-failed = Kalibrierungsaudio konnte nicht geladen werden.
item-preferred-sample-rate = Bevorzugte Abtastrate
preferred-sample-rate-default = Systemstandard
item-audio-mode = Audiomodus
item-audio-mode-sub = Latenzvorgabe; Rate und Puffer darunter haben Vorrang
audio-mode-default = Standard
audio-mode-low-latency = Niedrige Latenz
audio-mode-balanced = Ausgewogen
audio-mode-high-quality = Hohe Qualität
item-audio-buffer-size = Audiopuffergröße
item-audio-device = Ausgabegerät
item-audio-device-sub = Gespeicherte Vorgabe; die Wiedergabe nutzt das Standardgerät des Systems
item-audio-device-system = Systemstandard
item-audio-stream = Audiostrom (angefordert · gemessene Latenz)
item-show-acc = Genauigkeit in Echtzeit
item-ap-fc-indicator = AP/FC-Anzeige
item-ap-fc-indicator-sub = Die Linienfarbe zeigt den AP/FC-Stand.
item-show-avg-fps = Durchschnittliche FPS zeigen
item-show-avg-fps-sub = Die durchschnittlichen FPS auf dem Ergebnisbildschirm zeigen.
item-dc-pause = Doppeltippen zum Pausieren
item-dhint = Gleichzeitigkeitshinweis
item-dhint-sub = Noten hervorheben, die gleichzeitig getroffen werden sollen.
item-opt = Chart-Optimierung
item-opt-sub = Deutlich mehr Leistung beim Spielen. (Bei unerwartetem Verhalten ausschalten.)
item-use-keyboard = Tastatur verwenden
item-use-keyboard-sub = Tastatureingabe beim Spielen erlauben. Ergebnisse können dann nicht hochgeladen werden.
item-key-preset = Tastaturtasten
item-key-preset-sub = Welche Tasten im Tastaturmodus als Treffer zählen
key-preset-any = Jede Taste
key-preset-4 = 4K (D F J K)
key-preset-6 = 6K (S D F J K L)
key-preset-8 = 8K (A S D F J K L ;)
item-ghost-warning = Ghosting-Warnung
item-ghost-warning-sub = Auf dem Ergebnisbildschirm vor ungebundenen oder Phantom-Tastenereignissen warnen
item-raw-input = Direkte Tastaturabfrage (1 kHz)
item-raw-input-sub = Liest die Tastatur mit 1 kHz direkt vom X-Server für geringere Trefferlatenz
item-gamepad = Gamepad (evdev)
item-gamepad-sub = Xbox-Controller zählen als Treffertasten; braucht den Tastaturmodus
item-speed = Geschwindigkeit
item-note-size = Notengröße
item-chart-debug = Linien-ID zeigen
item-chart-debug-sub = IDs und Ausrichtung der Linien anzeigen.
item-touch-debug = Berührungspunkte zeigen
item-touch-debug-sub = Die Berührungspunkte anzeigen.
item-export-logs = Protokolle exportieren
item-export-logs-sub = Die Protokolle der letzten sieben Tage als ZIP-Archiv für Rückmeldungen exportieren.
item-export-logs-button = Exportieren
item-open-logs-folder = Protokollordner
item-open-logs-folder-btn = Öffnen
item-explorer-integration = Explorer-Integration
item-explorer-integration-sub = tarvo://-Links und „In Tarvo importieren“ für .zip-Dateien (pro Benutzer)
item-explorer-register = Registrieren
item-explorer-unregister = Abmelden
item-explorer-integration-failed = Explorer-Integration konnte nicht geändert werden
log-export-failed = Protokolle konnten nicht exportiert werden
about-content =
    Tarvo v{ $version }

    Tarvo ist ein nichtkommerzielles, von der Community getragenes Rhythmusspiel, inspiriert von Velkoni.

    Tarvo ist ein inoffizielles Projekt von Spielern. Es steht in keiner Lizenz-, Partner- oder Betriebsbeziehung zu dem Unternehmen, das Velkoni herstellt, oder zu dessen offiziellem Team.

    BiliBili-Konto: { $bilibili }
    QQ-Gilde: { $qq }
    Discord-Server: { $discord }

    Tritt der QQ-Gilde oder dem Discord-Server bei, um Neuigkeiten zu erhalten und Hilfe zu bekommen.

    Mitwirkende (alphabetisch)
    Entwicklung
    { $development }

    Betrieb
    { $operations }

    Dokumentation
    { $documentation }

    Grafik
    { $art }

    Musik
    { $music }

    Audio
    { $audio }

    Community-Verwaltung
    { $community }

    Lokalisierung
    { $localization }

    Und viele weitere freiwillige Chart-Prüfer. Die vollständige Liste findest du unter { $staff_url } .
