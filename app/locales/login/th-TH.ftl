# The login and registration dialog
login = เข้าสู่ระบบ
login-sub = เข้าสู่ระบบเพื่อใช้ฟีเจอร์ออนไลน์ของ Tarvo! (ชาร์ต อีเวนต์ ผู้เล่นหลายคน ฯลฯ)
back-login = กลับไปเข้าสู่ระบบ
register = ลงทะเบียน
email = อีเมล
username = ชื่อผู้ใช้
password = รหัสผ่าน
forget-password = ลืมรหัสผ่าน?
name-length-req = ชื่อผู้ใช้ต้องมีความยาว { $min } ถึง { $max } ตัวอักษร
name-has-illegal-char = ชื่อผู้ใช้มีตัวอักษรที่ไม่อนุญาต
pwd-length-req = รหัสผ่านต้องมีความยาว { $min } ถึง { $max } ตัวอักษร
illegal-email = อีเมลไม่ได้รับอนุญาต
action-success = { $action ->
    [login] เข้าสู่ระบบแล้ว
    [register] ลงทะเบียนสำเร็จ
   *[other] _
}
action-failed = { $action ->
    [login] เข้าสู่ระบบไม่สำเร็จ
    [register] ลงทะเบียนไม่สำเร็จ
   *[other] _
}
email-sent = โปรดตรวจสอบกล่องจดหมายเพื่อหาอีเมลยืนยันจาก Tarvo
pending-delete-title = มีคำขอลบบัญชีค้างอยู่
pending-delete-message = บัญชีของคุณมีคำขอลบค้างอยู่ ต้องการเข้าสู่ระบบต่อเพื่อยกเลิกคำขอหรือไม่?
