# The home page
play = เล่น
event = กิจกรรม
respack = แพ็กทรัพยากร
search = ค้นหา
not-opened = ยังไม่พร้อมใช้งาน
not-logged-in = ยังไม่ได้เข้าสู่ระบบ
failed-to-update = ดึงข้อมูลผู้ใช้ไม่สำเร็จ
note-try-login-again = ลองเข้าสู่ระบบอีกครั้ง
update = อัปเดต v{ $version }
update-desc = วันที่: { $date }
    รายละเอียด: { $desc }
update-ignore = ละเว้น
update-go = ดู
update-download-failed = ดาวน์โหลดอัปเดตไม่สำเร็จ
update-install-failed = ติดตั้งอัปเดตไม่สำเร็จ
change-char = เปลี่ยนตัวละคร (เว็บ)
offline-unavailable = ใช้งานแบบออฟไลน์ไม่ได้
startup-notes-title = ประกาศเมื่อเริ่มเกม
data-moved-aside = อ่านไฟล์ข้อมูลไม่ได้ จึงย้ายไปไว้เป็น { $name } และเริ่มเกมด้วยการตั้งค่าเริ่มต้น ไม่มีสิ่งใดถูกลบ
charts-skipped = โฟลเดอร์ชาร์ต { $count } โฟลเดอร์ไม่ได้ถูกเพิ่มเข้าคลัง: { $folders } ไม่มีสิ่งใดถูกลบ
collections-unreadable = คอลเลกชันรายการโปรด { $count } รายการอ่านไม่ได้ และถูกเก็บไว้ตามเดิม ไม่มีสิ่งใดถูกลบ
