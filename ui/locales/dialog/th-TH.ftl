# Texts of the modal dialog.

notice = แจ้งเตือน
ok = ตกลง
error = ข้อผิดพลาด
error-copy = คัดลอกข้อผิดพลาด
error-copied = คัดลอกแล้ว
