# Texts of the engine's UI toolkit.

input = 入力
input-msg = テキストを入力してください。
input-hint = テキストを入力
cancel = キャンセル
confirm = 確認
read-file-failed = ファイルの読み込みに失敗しました。
pasted = クリップボードから貼り付けました。
audio-backend-init-failed = オーディオの初期化に失敗しました。無音で実行します。
