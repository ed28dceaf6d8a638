# Texts of the play screen: the offset overlay, the speed label, the early end and the
# exercise range.

to = 至
adjust-offset = 調整延遲
offset-cancel = 取消
offset-reset = 重設
offset-save = 儲存
analysis-prompt = 點擊「分析」自動分析
analysis-computing = 分析中...
auto-offset-btn = 分析
speed = 速度倍率
game-over = 遊戲結束
ex-time-out-of-range = 請確保時間在範圍內。
ex-invalid-format = 格式錯誤。
ex-time-set = 時間已修改。
