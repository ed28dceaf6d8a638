# The multiplayer panel

multiplayer = Nhiều người chơi
connect = Kết nối
connect-must-login = Bạn phải đăng nhập để dùng chế độ nhiều người chơi.
connect-success = Kết nối thành công.
connect-failed = Kết nối thất bại.
connect-authenticate-failed = Xác thực thất bại.
reconnect = Đang kết nối lại…
create-room = Tạo phòng
create-room-success = Đã tạo phòng.
create-room-failed = Tạo phòng thất bại.
create-invalid-id = ID phòng dài tối đa 20 ký tự và chỉ gồm A-Z, a-z, 0-9, - và _.
join-room = Vào phòng
join-room-invalid-id = ID phòng không hợp lệ.
join-room-failed = Vào phòng thất bại.
leave-room = Rời phòng
leave-room-failed = Rời phòng thất bại.
disconnect = Ngắt kết nối
request-start = Bắt đầu
request-start-no-chart = Hãy chọn một chart trực tuyến trước.
request-start-failed = Bắt đầu thất bại.
user-list = Người chơi
lock-room = { $current ->
    [true] Mở khóa phòng
   *[false] Khóa phòng
}
cycle-room = { $current ->
    [true] Chế độ luân phiên
   *[false] Chế độ thường
}
ready = Sẵn sàng
ready-failed = Sẵn sàng thất bại.
cancel-ready = Hủy
room-id = ID phòng: { $id }
download-failed = Tải chart thất bại.
lock-room-failed = Khóa phòng thất bại.
cycle-room-failed = Đổi chế độ phòng thất bại.
chat-placeholder = Nhập tin nhắn...
chat-send = Gửi
chat-empty = Tin nhắn trống.
chat-sent = Đã gửi
chat-send-failed = Gửi tin nhắn thất bại.
select-chart-host-only = Chỉ chủ phòng mới được chọn chart.
select-chart-local = Bạn chỉ có thể chọn chart trực tuyến.
select-chart-failed = Chọn chart thất bại.
select-chart-not-now = Bây giờ bạn không thể chọn chart.
msg-create-room = `{ $user }` đã tạo phòng.
msg-join-room = `{ $user }` đã vào phòng.
msg-leave-room = `{ $user }` đã rời phòng.
msg-new-host = `{ $user }` là chủ phòng mới.
msg-select-chart = Chủ phòng `{ $user }` đã chọn chart `{ $chart }` (#{ $id }).
msg-game-start = Chủ phòng `{ $user }` đã bắt đầu trò chơi.
msg-ready = `{ $user }` đã sẵn sàng.
msg-cancel-ready = `{ $user }` đã hủy sẵn sàng.
msg-cancel-game = `{ $user }` đã hủy trò chơi.
msg-start-playing = Trò chơi bắt đầu.
msg-played = `{ $user }` đã chơi xong: { $score } ({ $accuracy }){ $full-combo ->
    [true] , full combo.
   *[false] .
}
msg-game-end = Trò chơi kết thúc.
msg-abort = `{ $user }` đã bỏ dở trò chơi.
msg-room-lock = { $lock ->
    [true] Đã khóa phòng.
   *[false] Đã mở khóa phòng.
}
msg-room-cycle = { $cycle ->
    [true] Chế độ phòng: luân phiên.
   *[false] Chế độ phòng: thường.
}
