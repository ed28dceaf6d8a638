# Texts of the tags dialog.

filter = กรองตามแท็ก
edit = แก้ไขแท็ก
invalid-tag = แท็กไม่ถูกต้อง
wanted = แท็กที่ต้องการ
unwanted = แท็กที่ไม่ต้องการ
cancel = ยกเลิก
confirm = ยืนยัน
filter-by-rating = กรองตามคะแนน
regular = ปกติ
troll = โทรล
plain = เรียบ
visual = ภาพ
filter-me = อัปโหลดเอง
filter-unreviewed = ยังไม่ตรวจ
filter-reviewed = เฉพาะที่ตรวจแล้ว
filter-stabilize = คำขอทำให้เสถียร
