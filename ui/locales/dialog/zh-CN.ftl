# Texts of the modal dialog.

notice = 提示
ok = 确定
error = 错误
error-copy = 复制错误
error-copied = 已复制
