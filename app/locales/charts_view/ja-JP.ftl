# Texts of the chart grid's card menu.

select = 選択
move-to-first = 先頭へ移動
move-to-last = 末尾へ移動
move-before = 前へ移動…
move-after = 後ろへ移動…
choose-target = 移動先を選んでください
