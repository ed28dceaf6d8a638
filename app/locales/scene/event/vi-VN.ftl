# The event scene's texts, shared with the events page: labels, hints and failure contexts.

label = SỰ KIỆN
load-list-failed = Không thể tải các sự kiện.
load-failed = Không thể tải sự kiện.
load-status-failed = Không thể tải trạng thái sự kiện.
load-ldb-failed = Không thể tải bảng xếp hạng sự kiện.
join-failed = Không thể tham gia sự kiện.
scroll-down-for-more = Cuộn xuống để xem thêm...
btn-join = Tham gia
btn-not-started = Chưa bắt đầu
btn-ongoing = Đang diễn ra
btn-ended = Đã kết thúc
ldb = Bảng xếp hạng
