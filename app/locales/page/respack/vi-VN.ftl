# Texts of the resource-pack page.

label = GÓI TÀI NGUYÊN
default = Mặc định
load-failed = Không tải được gói tài nguyên.
info = Thông tin
info-content =
    Tên: { $name }
    Tác giả: { $author }
    Mô tả: { $desc }
export = Xuất
cant-delete-builtin = Không thể xóa gói tài nguyên tích hợp.
deleted = Đã xóa thành công.
