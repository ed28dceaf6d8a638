# Texts of the engine's UI toolkit.

input = ป้อนข้อมูล
input-msg = กรุณาป้อนข้อความ
input-hint = ป้อนข้อความ
cancel = ยกเลิก
confirm = ยืนยัน
read-file-failed = อ่านไฟล์ไม่สำเร็จ
pasted = วางจากคลิปบอร์ดแล้ว
audio-backend-init-failed = เริ่มระบบเสียงไม่สำเร็จ กำลังทำงานแบบไม่มีเสียง
