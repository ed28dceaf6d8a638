# 設定頁
label = 設定
general = 一般
audio = 音訊
chart = 譜面
debug = 偵錯
about = 關於
log-exporting = 正在匯出記錄…
item-lang = 語言
item-fullscreen = 全螢幕模式
item-vsync = 垂直同步
item-vsync-sub = 重新啟動後生效
vsync-auto = 自動
item-resolution = 視窗解析度
item-resolution-sub = 視窗模式；自動 = 預設大小
resolution-auto = 自動
item-high-dpi = 高 DPI 繪製
item-high-dpi-sub = 重新啟動後生效；在高解析度螢幕上更清晰
item-monitor = 螢幕
item-monitor-sub = 儲存的偏好；全螢幕使用主要螢幕
item-monitor-primary = 主要螢幕
item-keep-awake = 遊玩時保持螢幕開啟
item-keep-awake-sub = 遊玩期間防止睡眠與螢幕保護程式
item-focus-assist = 專注輔助設定
item-focus-assist-sub = Windows 會在全螢幕遊戲中隱藏通知；此項開啟系統設定
item-focus-assist-btn = 開啟設定
item-offline = 離線模式
item-offline-sub = 停用所有線上功能。
item-offline-sub-zuvo = 略過線上譜面與排行榜；成績不會上傳。
item-server-status = 伺服器狀態
item-server-status-sub = 在瀏覽器中開啟伺服器狀態頁。
check-status = 開啟
item-mp = 多人遊戲
item-mp-sub = 啟用多人遊戲功能。
item-mp-addr = 多人遊戲伺服器
item-mp-addr-sub = 連線到自訂的多人遊戲伺服器。
item-mp-addr-invalid = 伺服器位址無效。
item-prefer-reduced-motion = 減少動態效果
item-prefer-reduced-motion-sub = 減少動畫與視覺效果
item-lowq = 低解析度模式
item-lowq-sub = 降低介面品質以提升效能。
item-clear-cache = 清除快取
item-cache-size-loading = 載入中…
item-cache-size = 快取大小：{ $size }
item-clear-cache-btn = 清除
item-cache-cleared = 快取已清除
item-insecure = 不安全連線
item-insecure-sub = 讓舊裝置也能使用線上功能。
item-enable-rilo = 啟用 Rilo
item-enable-rilo-sub = 使用 Rilo 閘道提升網路穩定性。
item-rilo-gateway = Rilo 閘道
item-rilo-gateway-sub = 使用自訂的 Rilo 閘道位址。
item-rilo-gateway-invalid = 閘道位址無效。
item-auto-update = 自動下載更新
item-auto-update-sub = 自行下載並安裝更新；關閉時在瀏覽器中開啟下載頁
item-discord = Discord 動態狀態
item-discord-sub = 在 Discord 狀態中顯示目前譜面（需要 Discord 桌面應用程式正在執行）
item-discord-id = Discord 應用程式 ID
item-discord-id-sub = 來自 Discord 開發者入口網站的應用程式 ID
item-discord-id-unset = 未設定
item-discord-id-invalid = Discord 應用程式 ID 無效（17-20 位數字）
item-adjust = 自動時間調整
item-adjust-sub = 動態調整音訊與譜面的偏移。
item-music = 音樂音量
item-sfx = 音效音量
item-bgm = 背景音樂音量
item-cali = 調整偏移
load-cali-failed = 無法載入校準音訊。
item-preferred-sample-rate = 偏好取樣率
preferred-sample-rate-default = 系統預設
item-audio-mode = 音訊模式
item-audio-mode-sub = 延遲預設；下方明確指定的取樣率/緩衝區優先
audio-mode-default = 預設
audio-mode-low-latency = 低延遲
audio-mode-balanced = 平衡
audio-mode-high-quality = 高音質
item-audio-buffer-size = 音訊緩衝區大小
item-audio-device = 輸出裝置
item-audio-device-sub = 儲存的偏好；播放使用系統預設裝置
item-audio-device-system = 系統預設
item-audio-stream = 音訊串流（要求 · 實測延遲）
item-show-acc = 即時準確率
item-ap-fc-indicator = AP/FC 指示
item-ap-fc-indicator-sub = 以判定線顏色指示 AP/FC 狀態。
item-show-avg-fps = 顯示平均 FPS
item-show-avg-fps-sub = 在結算畫面顯示平均 FPS。
item-dc-pause = 點兩下暫停
item-dhint = 多押提示
item-dhint-sub = 醒目標示需要同時擊打的音符。
item-opt = 譜面最佳化
item-opt-sub = 大幅提升遊玩時的效能。（若出現異常行為，請關閉此項。）
item-use-keyboard = 使用鍵盤
item-use-keyboard-sub = 允許以鍵盤遊玩。啟用時成績無法上傳。
item-key-preset = 鍵盤按鍵
item-key-preset-sub = 鍵盤模式下哪些按鍵算作擊打
key-preset-any = 任意鍵
key-preset-4 = 4K (D F J K)
key-preset-6 = 6K (S D F J K L)
key-preset-8 = 8K (A S D F J K L ;)
item-ghost-warning = 鬼鍵警告
item-ghost-warning-sub = 在結算畫面提示未綁定/幽靈按鍵事件
item-raw-input = 鍵盤直接輪詢 (1 kHz)
item-raw-input-sub = 以 1 kHz 直接從 X 伺服器讀取鍵盤，降低擊打延遲
item-gamepad = 手把 (evdev)
item-gamepad-sub = Xbox 手把按鍵算作擊打；需要鍵盤模式
item-speed = 速度
item-note-size = 音符大小
item-chart-debug = 顯示判定線 ID
item-chart-debug-sub = 顯示判定線的 ID 與方向。
item-touch-debug = 顯示觸控點
item-touch-debug-sub = 顯示使用者的觸控點。
item-export-logs = 匯出記錄
item-export-logs-sub = 將最近七天的記錄匯出為 ZIP 壓縮檔以便回報。
item-export-logs-button = 匯出
item-open-logs-folder = 記錄資料夾
item-open-logs-folder-btn = 開啟
item-explorer-integration = 檔案總管整合
item-explorer-integration-sub = tarvo:// 連結與 .zip 檔案的「匯入到 Tarvo」（目前使用者）
item-explorer-register = 註冊
item-explorer-unregister = 取消註冊
item-explorer-integration-failed = 無法更新檔案總管整合
log-export-failed = 無法匯出記錄
about-content =
    Tarvo v{ $version }

    Tarvo 是一款受 Velkoni 啟發、由社群驅動的非商業音樂遊戲。

    Tarvo 是由玩家營運的非官方專案，與製作 Velkoni 的公司及其官方團隊沒有任何授權、合作或營運關係。

    BiliBili 帳號：{ $bilibili }
    QQ 頻道：{ $qq }
    Discord 伺服器：{ $discord }

    建議加入 QQ 頻道或 Discord 伺服器，以取得最新消息與協助。

    人員名單（依字典順序）
    開發
    { $development }

    營運
    { $operations }

    文件
    { $documentation }

    美術
    { $art }

    音樂
    { $music }

    音訊
    { $audio }

    社群管理
    { $community }

    在地化
    { $localization }

    以及眾多志願譜面審核員。完整名單請見 { $staff_url } 。
