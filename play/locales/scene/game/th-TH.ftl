# Texts of the play screen: the offset overlay, the speed label, the early end and the
# exercise range.

to = ถึง
adjust-offset = ปรับออฟเซ็ต
offset-cancel = ยกเลิก
offset-reset = รีเซ็ต
offset-save = บันทึก
speed = ตัวคูณความเร็ว
game-over = จบเกม
ex-time-out-of-range = โปรดตรวจสอบว่าเวลาอยู่ในขอบเขต
ex-invalid-format = รูปแบบไม่ถูกต้อง
ex-time-set = เปลี่ยนเวลาแล้ว
