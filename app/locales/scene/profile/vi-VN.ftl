# The profile scene's texts: its account buttons, toasts and failure contexts.

logout = Đăng xuất
logged-out = Đã đăng xuất.
delete = Xóa tài khoản
delete-confirm =
    Sau khi gửi yêu cầu xóa, tài khoản của bạn sẽ vào thời gian chờ xóa. Khi thời gian này kết thúc, tài khoản sẽ bị xóa vĩnh viễn và bạn sẽ không thể đăng nhập hay khôi phục nữa. Trong thời gian chờ, bạn có thể hủy yêu cầu xóa bằng cách đăng nhập vào tài khoản.
    Bạn có chắc muốn tiếp tục?
delete-failed = Xóa tài khoản thất bại.
delete-req-sent = Đã gửi yêu cầu xóa tài khoản.
load-user-failed = Không lấy được thông tin người dùng.
edit-avatar-success = Đã cập nhật ảnh đại diện.
edit-avatar-failed = Cập nhật ảnh đại diện thất bại.
uploading-avatar = Đang tải ảnh đại diện lên...
load-record-failed = Không tải được bản ghi.
last-login = Đăng nhập lần cuối: { $time }
badge-admin = Quản trị
badge-sponsor = Nhà tài trợ
name-copied = Đã sao chép tên.
zuvo-login-cancelled = Đã hủy đăng nhập Zuvo Games.
zuvo-transfer = Chuyển tài khoản cũ
transfer-prompt = Email của tài khoản cũ cần chuyển
transfer-requesting = Đang yêu cầu chuyển...
transfer-email-sent = Đã gửi email xác nhận. Hãy bấm vào liên kết trong hộp thư để hoàn tất việc chuyển.
transfer-failed = Yêu cầu chuyển thất bại.
web-login = Đăng nhập trên web
web-login-failed = Không mở được đăng nhập web.
