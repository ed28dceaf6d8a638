# The messages page
label = ข้อความ
load-msg-fail = โหลดข้อความไม่สำเร็จ
no-msg = ยังไม่มีอะไร
subtitle = { $author } เมื่อ { $time }
