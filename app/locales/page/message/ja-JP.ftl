# The messages page
label = メッセージ
load-msg-fail = メッセージを読み込めませんでした。
no-msg = まだ何もありません。
subtitle = { $author }・{ $time }
