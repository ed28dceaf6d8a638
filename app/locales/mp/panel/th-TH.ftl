# The multiplayer panel

multiplayer = ผู้เล่นหลายคน
connect = เชื่อมต่อ
connect-must-login = ต้องเข้าสู่ระบบก่อนจึงจะใช้โหมดผู้เล่นหลายคนได้
connect-success = เชื่อมต่อสำเร็จ
connect-failed = เชื่อมต่อไม่สำเร็จ
connect-authenticate-failed = การยืนยันสิทธิ์ล้มเหลว
reconnect = กำลังเชื่อมต่อใหม่…
create-room = สร้างห้อง
create-room-success = สร้างห้องแล้ว
create-room-failed = สร้างห้องไม่สำเร็จ
create-invalid-id = ID ห้องยาวได้ไม่เกิน 20 ตัวอักษร และใช้ได้เฉพาะ A-Z, a-z, 0-9, - และ _
join-room = เข้าร่วมห้อง
join-room-invalid-id = ID ห้องไม่ถูกต้อง
join-room-failed = เข้าร่วมห้องไม่สำเร็จ
leave-room = ออกจากห้อง
leave-room-failed = ออกจากห้องไม่สำเร็จ
disconnect = ตัดการเชื่อมต่อ
request-start = เริ่มเกม
request-start-no-chart = เลือกชาร์ตออนไลน์ก่อน
request-start-failed = เริ่มไม่สำเร็จ
user-list = ผู้ใช้
lock-room = { $current ->
    [true] ปลดล็อกห้อง
   *[false] ล็อกห้อง
}
cycle-room = { $current ->
    [true] โหมดวนรอบ
   *[false] โหมดปกติ
}
ready = พร้อม
ready-failed = เตรียมพร้อมไม่สำเร็จ
cancel-ready = ยกเลิก
room-id = ID ห้อง: { $id }
download-failed = ดาวน์โหลดชาร์ตไม่สำเร็จ
lock-room-failed = ล็อกห้องไม่สำเร็จ
cycle-room-failed = เปลี่ยนโหมดห้องไม่สำเร็จ
chat-placeholder = พิมพ์ข้อความ...
chat-send = ส่ง
chat-empty = ข้อความว่างเปล่า
chat-sent = ส่งแล้ว
chat-send-failed = ส่งข้อความไม่สำเร็จ
select-chart-host-only = เฉพาะเจ้าของห้องเท่านั้นที่เลือกชาร์ตได้
select-chart-local = เลือกได้เฉพาะชาร์ตออนไลน์
select-chart-failed = เลือกชาร์ตไม่สำเร็จ
select-chart-not-now = ตอนนี้เลือกชาร์ตไม่ได้
msg-create-room = `{ $user }` สร้างห้อง
msg-join-room = `{ $user }` เข้าร่วมห้อง
msg-leave-room = `{ $user }` ออกจากห้อง
msg-new-host = `{ $user }` เป็นเจ้าของห้องคนใหม่
msg-select-chart = เจ้าของห้อง `{ $user }` เลือกชาร์ต `{ $chart }` (#{ $id })
msg-game-start = เจ้าของห้อง `{ $user }` เริ่มเกม
msg-ready = `{ $user }` พร้อมแล้ว
msg-cancel-ready = `{ $user }` ยกเลิกความพร้อม
msg-cancel-game = `{ $user }` ยกเลิกเกม
msg-start-playing = เกมเริ่มแล้ว
msg-played = `{ $user }` เล่นจบแล้ว: { $score } ({ $accuracy }){ $full-combo ->
    [true] , ฟูลคอมโบ
   *[false] { "" }
}
msg-game-end = เกมจบแล้ว
msg-abort = `{ $user }` เลิกเล่นกลางคัน
msg-room-lock = { $lock ->
    [true] ล็อกห้องแล้ว
   *[false] ปลดล็อกห้องแล้ว
}
msg-room-cycle = { $cycle ->
    [true] เปลี่ยนโหมดห้องเป็นวนรอบ
   *[false] เปลี่ยนโหมดห้องเป็นปกติ
}
