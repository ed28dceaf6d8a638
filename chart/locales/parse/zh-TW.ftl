unknown-note-type = 未知的音符類型：{ $type }。
json-parse-failed = 譜面 JSON 解析失敗。
judge-line-location = 位於判定線 #{ $jlid }。

type-events-parse-failed = { $type } 事件解析失敗。
incline-events-parse-failed = 傾斜事件解析失敗。
paint-events-parse-failed = 繪畫事件解析失敗。
text-events-parse-failed = 文字事件解析失敗。
color-events-parse-failed = 顏色事件解析失敗。
gif-events-parse-failed = GIF 事件解析失敗。
illustration-load-failed = 無法載入位於 { $path } 的插圖。
gif-load-failed = 無法載入位於 { $path } 的 GIF。
judge-line-location-name = 位於判定線 #{ $jlid }（{ $name }）。
hitsound-missing = 缺少打擊音 `{ $name }`。

alpha-events-parse-failed = 透明度事件解析失敗。
rotate-events-parse-failed = 旋轉事件解析失敗。
move-events-parse-failed = 移動事件解析失敗。

unexpected-eol = 行意外結束。
expected-f32 = 應為 f32。
expected-usize = 應為 usize。
expected-tween = 應為緩動。
no-notes-inserted = 譜面中似乎沒有音符。
unknown-command = 未知指令：{ $cmd }。
bp-error = BPM 事件（bp）應當連續且位於檔案開頭。
expected-01 = 應為 0 / 1（真音符 / 假音符）。
unexpected-extra = 多餘的內容：{ $next }。
line-location = 位於第 { $lid } 行。

shader-load-failed = 無法從 { $path } 載入著色器。
shader-not-found = 找不到預設著色器 { $shader }。
effect-location = 位於特效 #{ $id }。
video-load-failed = 無法從 { $path } 讀取影片。
