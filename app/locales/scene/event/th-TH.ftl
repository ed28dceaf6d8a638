# The event scene's texts, shared with the events page: labels, hints and failure contexts.

label = กิจกรรม
load-list-failed = โหลดกิจกรรมไม่สำเร็จ
load-failed = โหลดกิจกรรมไม่สำเร็จ
load-status-failed = โหลดสถานะกิจกรรมไม่สำเร็จ
load-ldb-failed = โหลดกระดานผู้นำของกิจกรรมไม่สำเร็จ
join-failed = เข้าร่วมกิจกรรมไม่สำเร็จ
scroll-down-for-more = เลื่อนลงเพื่อดูเพิ่มเติม...
btn-join = เข้าร่วม
btn-not-started = ยังไม่เริ่ม
btn-ongoing = กำลังดำเนินอยู่
btn-ended = สิ้นสุดแล้ว
ldb = กระดานผู้นำ
