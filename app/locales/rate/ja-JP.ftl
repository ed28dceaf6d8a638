# Texts of the rating dialog.

rate = 評価する
filter = 評価で絞り込み
cancel = キャンセル
confirm = 確認
lower-bound = 下限
upper-bound = 上限
filter-by-tags = タグで絞り込み
