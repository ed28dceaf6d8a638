# Texts of the play screen: the offset overlay, the speed label, the early end and the
# exercise range.

to = đến
adjust-offset = Điều chỉnh độ lệch
offset-cancel = Hủy
offset-reset = Đặt lại
offset-save = Lưu
analysis-prompt = Nhấn "Phân tích" để tự động phân tích
analysis-computing = Đang phân tích...
auto-offset-btn = Phân tích
speed = Hệ số tốc độ
game-over = Kết thúc
ex-time-out-of-range = Hãy đảm bảo thời gian nằm trong giới hạn.
ex-invalid-format = Định dạng không hợp lệ.
ex-time-set = Đã đổi thời gian.
