# The home page
play = Chơi
event = Sự kiện
respack = Gói tài nguyên
search = Tìm kiếm
not-opened = Chưa khả dụng.
not-logged-in = Chưa đăng nhập
failed-to-update = Không lấy được thông tin người dùng.
note-try-login-again = Hãy thử đăng nhập lại.
update = Cập nhật v{ $version }
update-desc = Ngày: { $date }
    Mô tả: { $desc }
update-ignore = Bỏ qua
update-go = Xem
update-download-failed = Không tải được bản cập nhật
update-install-failed = Không cài được bản cập nhật
change-char = Đổi nhân vật (Web)
offline-unavailable = Không khả dụng khi ngoại tuyến.
startup-notes-title = Thông báo khi khởi động
data-moved-aside = Không đọc được tệp dữ liệu nên đã để riêng với tên { $name }; trò chơi khởi động với cài đặt mặc định. Không có gì bị xóa.
charts-skipped = { $count } thư mục chart chưa được thêm vào thư viện: { $folders }. Không có gì bị xóa.
collections-unreadable = { $count } bộ sưu tập yêu thích không đọc được và được giữ nguyên. Không có gì bị xóa.
