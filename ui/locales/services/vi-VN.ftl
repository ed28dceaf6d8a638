# Texts of the engine's scene module: the text-input dialog and the UI sound notice.

input = Nhập
input-msg = Vui lòng nhập văn bản.
input-hint = Nhập văn bản.
cancel = Hủy
confirm = Xác nhận
read-file-failed = Không đọc được tệp.
pasted = Đã dán từ bộ nhớ tạm.
audio-backend-init-failed = Không khởi động được âm thanh, đang chạy ở chế độ im lặng.
