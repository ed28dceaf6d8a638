# Texts of the play screen: the offset overlay, the speed label, the early end and the
# exercise range.

to = 至
adjust-offset = 调整延迟
offset-cancel = 取消
offset-reset = 重置
offset-save = 保存
analysis-prompt = 点击“分析”自动分析
analysis-computing = 分析中...
auto-offset-btn = 分析
speed = 速度倍率
game-over = 游戏结束
ex-time-out-of-range = 请确保时间在范围内。
ex-invalid-format = 格式错误。
ex-time-set = 时间已修改。
