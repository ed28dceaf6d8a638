# Texts of the results screen.

retry = THỬ LẠI
proceed = TIẾP TỤC
detail = CHI TIẾT
new-best = KỶ LỤC MỚI
max-combo = COMBO TỐI ĐA
rks-delta = THAY ĐỔI RKS
accuracy = Độ chính xác
error = Sai số
uploading = Đang tải kết quả lên…
uploaded = Đã tải điểm lên.
upload-failed = Tải lên thất bại.
upload-cancel = Hủy tải lên
upload-retry = Tải lên lại
still-uploading = Đang tải kết quả lên bảng xếp hạng…
