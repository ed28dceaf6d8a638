# Texts of the tags dialog.

filter = Lọc theo thẻ
edit = Sửa thẻ
invalid-tag = Thẻ không hợp lệ.
wanted = Thẻ mong muốn
unwanted = Thẻ không mong muốn
cancel = Hủy
confirm = Xác nhận
filter-by-rating = Lọc theo đánh giá
regular = Thường
troll = Troll
plain = Đơn giản
visual = Hình ảnh
filter-me = Tôi tải lên
filter-unreviewed = Chưa duyệt
filter-reviewed = Chỉ đã duyệt
filter-stabilize = Yêu cầu ổn định
