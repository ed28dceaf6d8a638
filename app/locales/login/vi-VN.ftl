# The login and registration dialog
login = Đăng nhập
login-sub = Đăng nhập để dùng các tính năng trực tuyến của Tarvo! (Chart, sự kiện, chơi mạng, v.v.)
back-login = Quay lại đăng nhập
register = Đăng ký
email = Email
username = Tên người dùng
password = Mật khẩu
forget-password = Quên mật khẩu?
name-length-req = Tên người dùng phải dài từ { $min } đến { $max } ký tự.
name-has-illegal-char = Tên người dùng chứa ký tự không được phép.
pwd-length-req = Mật khẩu phải dài từ { $min } đến { $max } ký tự.
illegal-email = Email không được phép.
action-success = { $action ->
    [login] Đã đăng nhập.
    [register] Đăng ký thành công.
   *[other] _
}
action-failed = { $action ->
    [login] Đăng nhập thất bại.
    [register] Đăng ký thất bại.
   *[other] _
}
email-sent = Vui lòng kiểm tra hộp thư để nhận email kích hoạt từ Tarvo.
pending-delete-title = Yêu cầu xóa đang chờ
pending-delete-message = Tài khoản của bạn có yêu cầu xóa đang chờ. Tiếp tục đăng nhập để hủy yêu cầu?
