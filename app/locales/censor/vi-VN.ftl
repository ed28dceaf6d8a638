# The word filter
contains-banned-words = Nội dung bạn nhập chứa từ bị cấm. Vui lòng kiểm tra và gửi lại.
