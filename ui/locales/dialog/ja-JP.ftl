# Texts of the modal dialog.

notice = お知らせ
ok = OK
error = エラー
error-copy = エラーをコピー
error-copied = コピーしました
