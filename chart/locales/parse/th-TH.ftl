unknown-note-type = ไม่รู้จักประเภทโน้ต: { $type }
json-parse-failed = อ่าน JSON ของชาร์ตไม่สำเร็จ
judge-line-location = ในเส้นตัดสิน #{ $jlid }

type-events-parse-failed = อ่านอีเวนต์ { $type } ไม่สำเร็จ
incline-events-parse-failed = อ่านอีเวนต์ความเอียงไม่สำเร็จ
paint-events-parse-failed = อ่านอีเวนต์การวาดไม่สำเร็จ
text-events-parse-failed = อ่านอีเวนต์ข้อความไม่สำเร็จ
color-events-parse-failed = อ่านอีเวนต์สีไม่สำเร็จ
gif-events-parse-failed = อ่านอีเวนต์ GIF ไม่สำเร็จ
illustration-load-failed = โหลดภาพประกอบที่ { $path } ไม่สำเร็จ
gif-load-failed = โหลด GIF ที่ { $path } ไม่สำเร็จ
judge-line-location-name = ในเส้นตัดสิน #{ $jlid } ({ $name })
hitsound-missing = ไม่พบเสียงตี `{ $name }`

alpha-events-parse-failed = อ่านอีเวนต์ความโปร่งใสไม่สำเร็จ
rotate-events-parse-failed = อ่านอีเวนต์การหมุนไม่สำเร็จ
move-events-parse-failed = อ่านอีเวนต์การเคลื่อนที่ไม่สำเร็จ

unexpected-eol = บรรทัดจบก่อนกำหนด
expected-f32 = ต้องการ f32
expected-usize = ต้องการ usize
expected-tween = ต้องการ tween
no-notes-inserted = ดูเหมือนว่าชาร์ตนี้ไม่มีโน้ต
unknown-command = ไม่รู้จักคำสั่ง: { $cmd }
bp-error = อีเวนต์ BPM (bp) ต้องอยู่ติดกันที่ส่วนต้นของไฟล์
expected-01 = ต้องการ 0 / 1 (โน้ตจริง / โน้ตปลอม)
unexpected-extra = มีเนื้อหาเกินมา: { $next }
line-location = ที่บรรทัด #{ $lid }

shader-load-failed = โหลดเชดเดอร์จาก { $path } ไม่ได้
shader-not-found = ไม่พบเชดเดอร์สำเร็จรูป { $shader }
effect-location = ในเอฟเฟกต์ #{ $id }
video-load-failed = อ่านวิดีโอจาก { $path } ไม่สำเร็จ
