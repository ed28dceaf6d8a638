unknown-note-type = 未知的音符类型：{ $type }。
json-parse-failed = 谱面 JSON 解析失败。
judge-line-location = 位于判定线 #{ $jlid }。

type-events-parse-failed = { $type } 事件解析失败。
incline-events-parse-failed = 倾斜事件解析失败。
paint-events-parse-failed = 绘画事件解析失败。
text-events-parse-failed = 文字事件解析失败。
color-events-parse-failed = 颜色事件解析失败。
gif-events-parse-failed = GIF 事件解析失败。
illustration-load-failed = 无法加载位于 { $path } 的插图。
gif-load-failed = 无法加载位于 { $path } 的 GIF。
judge-line-location-name = 位于判定线 #{ $jlid }（{ $name }）。
hitsound-missing = 缺少打击音 `{ $name }`。

alpha-events-parse-failed = 透明度事件解析失败。
rotate-events-parse-failed = 旋转事件解析失败。
move-events-parse-failed = 移动事件解析失败。

unexpected-eol = 行意外结束。
expected-f32 = 应为 f32。
expected-usize = 应为 usize。
expected-tween = 应为缓动。
no-notes-inserted = 谱面中似乎没有音符。
unknown-command = 未知指令：{ $cmd }。
bp-error = BPM 事件（bp）应当连续且位于文件开头。
expected-01 = 应为 0 / 1（真音符 / 假音符）。
unexpected-extra = 多余的内容：{ $next }。
line-location = 位于第 { $lid } 行。

shader-load-failed = 无法从 { $path } 加载着色器。
shader-not-found = 找不到预设着色器 { $shader }。
effect-location = 位于特效 #{ $id }。
video-load-failed = 无法从 { $path } 读取视频。
