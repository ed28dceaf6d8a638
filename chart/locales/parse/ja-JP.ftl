unknown-note-type = 不明なノーツタイプ：{ $type }。
json-parse-failed = 譜面のJSONを読み込めませんでした。
judge-line-location = 判定線 #{ $jlid } にて。

type-events-parse-failed = { $type } イベントを読み込めませんでした。
incline-events-parse-failed = 傾きイベントを読み込めませんでした。
paint-events-parse-failed = ペイントイベントを読み込めませんでした。
text-events-parse-failed = テキストイベントを読み込めませんでした。
color-events-parse-failed = カラーイベントを読み込めませんでした。
gif-events-parse-failed = GIFイベントを読み込めませんでした。
illustration-load-failed = { $path } のイラストを読み込めませんでした。
gif-load-failed = { $path } のGIFを読み込めませんでした。
judge-line-location-name = 判定線 #{ $jlid }（{ $name }）にて。
hitsound-missing = ヒット音 `{ $name }` が見つかりません。

alpha-events-parse-failed = 透明度イベントを読み込めませんでした。
rotate-events-parse-failed = 回転イベントを読み込めませんでした。
move-events-parse-failed = 移動イベントを読み込めませんでした。

unexpected-eol = 予期しない行末です。
expected-f32 = f32 が必要です。
expected-usize = usize が必要です。
expected-tween = イージングが必要です。
no-notes-inserted = 譜面にノーツがないようです。
unknown-command = 不明なコマンド：{ $cmd }。
bp-error = BPMイベント（bp）はファイルの先頭に連続して置く必要があります。
expected-01 = 0 / 1 が必要です（本物のノーツ / フェイクノーツ）。
unexpected-extra = 予期しない余分な内容：{ $next }。
line-location = 第 { $lid } 行にて。

shader-load-failed = { $path } からシェーダーを読み込めません。
shader-not-found = プリセットシェーダー { $shader } が見つかりません。
effect-location = エフェクト #{ $id } にて。
video-load-failed = { $path } から動画を読み込めませんでした。
