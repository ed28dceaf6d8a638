# Texts of the engine's UI toolkit.

input = 輸入
input-msg = 請輸入文字。
input-hint = 輸入文字
cancel = 取消
confirm = 確認
read-file-failed = 讀取檔案失敗。
pasted = 已從剪貼簿貼上。
audio-backend-init-failed = 音訊初始化失敗，以靜音模式執行。
