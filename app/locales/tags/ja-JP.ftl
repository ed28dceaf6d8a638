# Texts of the tags dialog.

filter = タグで絞り込み
edit = タグを編集
invalid-tag = 無効なタグです。
wanted = 含めるタグ
unwanted = 除外するタグ
cancel = キャンセル
confirm = 確認
filter-by-rating = 評価で絞り込み
regular = 通常
troll = トロール
plain = プレーン
visual = ビジュアル
filter-me = 自分の投稿
filter-unreviewed = 未審査
filter-reviewed = 審査済みのみ
filter-stabilize = 安定化リクエスト
