# The settings page
label = SETTINGS
general = General
audio = Audio
chart = Chart
debug = Debug
about = Info
log-exporting = Exporting logs…

# General
item-lang = Language
item-fullscreen = Fullscreen Mode
item-vsync = VSync
item-vsync-sub = Applied after restart
vsync-auto = Auto
item-resolution = Window Resolution
item-resolution-sub = Windowed mode; Auto = default size
resolution-auto = Auto
item-high-dpi = High DPI Rendering
item-high-dpi-sub = Applied after restart; sharper on HiDPI displays
item-monitor = Monitor
item-monitor-sub = Saved preference; fullscreen uses the primary monitor
item-monitor-primary = Primary
item-keep-awake = Keep Screen On While Playing
item-keep-awake-sub = Prevents sleep and screensaver during gameplay
item-focus-assist = Focus Assist Settings
item-focus-assist-sub = Windows suppresses notifications in fullscreen games; this opens system settings
item-focus-assist-btn = Open Settings
item-offline = Offline Mode
item-offline-sub = Disable all online functionality.
item-offline-sub-zuvo = Skip online charts and leaderboards; scores are not uploaded.
item-server-status = Server Status
item-server-status-sub = Open the server status page in your browser.
check-status = Open
item-mp = Multiplayer
item-mp-sub = Enable multiplayer functionality.
item-mp-addr = Multiplayer Server
item-mp-addr-sub = Connect to a custom multiplayer server.
item-mp-addr-invalid = Invalid server address.
item-prefer-reduced-motion = Prefer Reduced Motion
item-prefer-reduced-motion-sub = Reduce animations and visual effects
item-lowq = Low Resolution Mode
item-lowq-sub = Lower the quality of the UI, increasing peformance.
item-clear-cache = Clear Cache
item-cache-size-loading = Loading…
item-cache-size = Cache size: { $size }
item-clear-cache-btn = Clear
item-cache-cleared = Cache cleared
item-insecure = Insecure Connection
item-insecure-sub = Enable old devices to use online functionality.
item-enable-rilo = Enable Rilo
item-enable-rilo-sub = Use an Rilo gateway to improve network stability.
item-rilo-gateway = Rilo Gateway
item-rilo-gateway-sub = Use a custom Rilo gateway address.
item-rilo-gateway-invalid = Invalid gateway address.
item-auto-update = Download Updates Automatically
item-auto-update-sub = Downloads and installs updates itself; when off, the download page opens in the browser
item-discord = Discord Rich Presence
item-discord-sub = Shows the current chart in your Discord status (needs the Discord desktop app running)
item-discord-id = Discord App ID
item-discord-id-sub = Application ID from the Discord developer portal
item-discord-id-unset = Not set
item-discord-id-invalid = Invalid Discord App ID (17-20 digits)

# Audio
item-adjust = Automatic Time Adjustment
item-adjust-sub = Adjust the audio and chart offset dynamically.
item-music = Music Volume
item-sfx = SFX Volume
item-bgm = BGM Volume
item-cali = Adjust Offset
load-cali-failed = Failed to load calibration audio.
item-preferred-sample-rate = Preferred Sample Rate
preferred-sample-rate-default = System Default
item-audio-mode = Audio Mode
item-audio-mode-sub = Latency preset; explicit rate/buffer below wins
audio-mode-default = Default
audio-mode-low-latency = Low Latency
audio-mode-balanced = Balanced
audio-mode-high-quality = High Quality
item-audio-buffer-size = Audio Buffer Size
item-audio-device = Output Device
item-audio-device-sub = Saved preference; playback uses the system default device
item-audio-device-system = System Default
item-audio-stream = Audio Stream (requested · measured latency)

# Chart
item-show-acc = Real-Time Accuracy
item-ap-fc-indicator = AP/FC Indicator
item-ap-fc-indicator-sub = Use line color to indicate AP/FC status.
item-show-avg-fps = Show AVG FPS
item-show-avg-fps-sub = Display the average FPS on the results screen.
item-dc-pause = Double-Tap to Pause
item-dhint = Simultaneous Hint
item-dhint-sub = Highlight notes that are meant to be hit at the same time.
item-opt = Chart Optimization
item-opt-sub = Significantly increase peformance while playing. (If unintended behavior arises, disable this.)
item-use-keyboard = Use Keyboard
item-use-keyboard-sub = Enable keyboard input for gameplay. Scores cannot be uploaded when enabled.
item-key-preset = Keyboard Keys
item-key-preset-sub = Which keys count as hits in keyboard mode
key-preset-any = Any Key
key-preset-4 = 4K (D F J K)
key-preset-6 = 6K (S D F J K L)
key-preset-8 = 8K (A S D F J K L ;)
item-ghost-warning = Ghosting Warning
item-ghost-warning-sub = Warn on the results screen about unbound/phantom key events
item-raw-input = Raw Keyboard Polling (1 kHz)
item-raw-input-sub = Reads the keyboard from the X server at 1 kHz for lower hit latency
item-gamepad = Gamepad (evdev)
item-gamepad-sub = Xbox controllers count as hit keys; needs keyboard mode
item-speed = Speed
item-note-size = Note Size

# Debug
item-chart-debug = Show Line ID
item-chart-debug-sub = Display the IDs and orientation of lines.
item-touch-debug = Show Touch Points
item-touch-debug-sub = Display user touch points.
item-export-logs = Export Logs
item-export-logs-sub = Export logs from the last seven days as a ZIP archive for feedback.
item-export-logs-button = Export
item-open-logs-folder = Logs Folder
item-open-logs-folder-btn = Open
item-explorer-integration = Explorer Integration
item-explorer-integration-sub = tarvo:// links and 'Import to Tarvo' for .zip files (per-user)
item-explorer-register = Register
item-explorer-unregister = Unregister
item-explorer-integration-failed = Failed to update Explorer integration
log-export-failed = Failed to export logs

# Info
about-content =
    Tarvo v{ $version }

    Tarvo is a non-commercial community-driven rhythm game inspired by Velkoni.

    Tarvo is an unofficial project run by players. It has no relationship of license, partnership or operation with the company that makes Velkoni or with its official team.

    BiliBili Account: { $bilibili }
    QQ Guild: { $qq }
    Discord Server: { $discord }

    We recommend joining either the QQ guild or the Discord server to get live updates and receive assistance.

    Staff List (sorted lexicographically)
    Development
    { $development }

    Operations
    { $operations }

    Documentation
    { $documentation }

    Art
    { $art }

    Music
    { $music }

    Audio
    { $audio }

    Community Management
    { $community }

    Localization
    { $localization }

    And many more voluntary chart reviewers. For a full list please refer to { $staff_url } .
