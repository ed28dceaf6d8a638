# Texts of the modal dialog.

notice = 提示
ok = 確定
error = 錯誤
error-copy = 複製錯誤
error-copied = 已複製
