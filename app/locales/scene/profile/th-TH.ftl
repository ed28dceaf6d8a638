# The profile scene's texts: its account buttons, toasts and failure contexts.

logout = ออกจากระบบ
logged-out = ออกจากระบบแล้ว
delete = ลบบัญชี
delete-confirm =
    หลังจากส่งคำขอลบ บัญชีของคุณจะเข้าสู่ช่วงรอการลบ เมื่อช่วงนี้สิ้นสุด บัญชีของคุณจะถูกลบถาวร และคุณจะไม่สามารถเข้าสู่ระบบหรือกู้คืนได้อีก ระหว่างช่วงรอการลบ คุณสามารถยกเลิกคำขอได้โดยเข้าสู่ระบบบัญชีของคุณ
    แน่ใจหรือไม่ว่าต้องการดำเนินการต่อ?
delete-failed = ลบบัญชีไม่สำเร็จ
delete-req-sent = ส่งคำขอลบบัญชีแล้ว
load-user-failed = ดึงข้อมูลผู้ใช้ไม่สำเร็จ
edit-avatar-success = อัปเดตอวาตาร์แล้ว
edit-avatar-failed = อัปเดตอวาตาร์ไม่สำเร็จ
uploading-avatar = กำลังอัปโหลดอวาตาร์...
load-record-failed = โหลดบันทึกไม่สำเร็จ
last-login = เข้าสู่ระบบล่าสุด: { $time }
badge-admin = ผู้ดูแล
badge-sponsor = ผู้สนับสนุน
name-copied = คัดลอกชื่อแล้ว
zuvo-login-cancelled = ยกเลิกการเข้าสู่ระบบ Zuvo Games แล้ว
zuvo-transfer = ย้ายบัญชีเก่า
transfer-prompt = อีเมลของบัญชีเก่าที่จะย้าย
transfer-requesting = กำลังขอย้ายบัญชี...
transfer-email-sent = ส่งอีเมลยืนยันแล้ว โปรดคลิกลิงก์ในกล่องจดหมายเพื่อย้ายบัญชีให้เสร็จ
transfer-failed = ขอย้ายบัญชีไม่สำเร็จ
web-login = เข้าสู่ระบบบนเว็บ
web-login-failed = เปิดการเข้าสู่ระบบบนเว็บไม่สำเร็จ
