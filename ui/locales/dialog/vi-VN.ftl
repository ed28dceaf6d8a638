# Texts of the modal dialog.

notice = Thông báo
ok = OK
error = Lỗi
error-copy = Sao chép lỗi
error-copied = Đã sao chép
