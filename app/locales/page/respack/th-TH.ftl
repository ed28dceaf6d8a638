# Texts of the resource-pack page.

label = แพ็กทรัพยากร
default = ค่าเริ่มต้น
load-failed = โหลดแพ็กทรัพยากรไม่สำเร็จ
info = ข้อมูล
info-content =
    ชื่อ: { $name }
    ผู้สร้าง: { $author }
    คำอธิบาย: { $desc }
export = ส่งออก
cant-delete-builtin = ไม่สามารถลบแพ็กทรัพยากรในตัวได้
deleted = ลบสำเร็จแล้ว
