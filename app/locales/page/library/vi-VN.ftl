# Texts of the chart library.

multi-export-title = Chọn vị trí xuất
exported = Đã xuất

label = THƯ VIỆN
local = Trên máy
popular = Phổ biến
multi-select-all = Chọn tất cả
multi-select-invert = Đảo lựa chọn
multi-select-status = Đã chọn { $count }
order-by = Sắp xếp theo: { $order }
order-desc = Giảm dần
order-asc = Tăng dần
multi-export = Xuất
multi-create-fav = Tạo mục yêu thích
multi-manage-fav = Quản lý mục yêu thích
multi-delete = Xóa
multi-exporting = Đang xuất ({ $current } / { $total })
page = Trang: { $current } / { $total }
prev-page = Trước
next-page = Sau
offline-mode = Mọi tính năng trực tuyến bị tắt trong Chế độ ngoại tuyến (cài đặt).
must-login = Vui lòng đăng nhập để xem chart trực tuyến.
failed-to-load-online = Không tải được chart trực tuyến.
multi-deleted = Đã xóa
multi-delete-confirm = Bạn có chắc muốn xóa { $count } chart? Không thể hoàn tác.
order-updated = Đã cập nhật thứ tự
order-update-failed-sort = Chỉ có thể đổi thứ tự ở chế độ sắp xếp mặc định.
fav-created = Đã tạo mục yêu thích
multi-added-to-fav = Đã thêm vào yêu thích
multi-removed-from-fav = Đã bỏ khỏi yêu thích
fav-synced = Đã đồng bộ mục yêu thích
fav-sync-failed = Không đồng bộ được mục yêu thích.
multi-export-no-file = Hãy tải mọi chart trước khi xuất. Còn thiếu: { $charts }
name-empty = Tên không được để trống
sync-to-cloud = Đồng bộ lên đám mây
sync-outdated = Dữ liệu đám mây đã được thiết bị khác thay đổi từ lần đồng bộ trước, vẫn đồng bộ? (Ghi đè dữ liệu đám mây)
