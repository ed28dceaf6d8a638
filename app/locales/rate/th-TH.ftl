# Texts of the rating dialog.

rate = ให้คะแนน
filter = กรองตามคะแนน
cancel = ยกเลิก
confirm = ยืนยัน
lower-bound = ขอบล่าง
upper-bound = ขอบบน
filter-by-tags = กรองตามแท็ก
