# Texts of the play screen: the offset overlay, the speed label, the early end and the
# exercise range.

to = から
adjust-offset = オフセット調整
offset-cancel = キャンセル
offset-reset = リセット
offset-save = 保存
analysis-prompt = 「分析」を押して自動分析
analysis-computing = 分析中...
auto-offset-btn = 分析
speed = 速度倍率
game-over = ゲームオーバー
ex-time-out-of-range = 時間が範囲内にあることを確認してください。
ex-invalid-format = 形式が正しくありません。
ex-time-set = 時間を変更しました。
