# Texts of the chart library.

multi-export-title = เลือกตำแหน่งส่งออก
exported = ส่งออกแล้ว

label = คลัง
local = ในเครื่อง
popular = ยอดนิยม
multi-select-all = เลือกทั้งหมด
multi-select-invert = สลับการเลือก
multi-select-status = เลือกแล้ว { $count }
order-by = เรียงตาม: { $order }
order-desc = มากไปน้อย
order-asc = น้อยไปมาก
multi-export = ส่งออก
multi-create-fav = สร้างรายการโปรด
multi-manage-fav = จัดการรายการโปรด
multi-delete = ลบ
multi-exporting = กำลังส่งออก ({ $current } / { $total })
page = หน้า: { $current } / { $total }
prev-page = ก่อนหน้า
next-page = ถัดไป
offline-mode = ฟังก์ชันออนไลน์ทั้งหมดถูกปิดในโหมดออฟไลน์ (การตั้งค่า)
must-login = กรุณาเข้าสู่ระบบเพื่อดูชาร์ตออนไลน์
failed-to-load-online = โหลดชาร์ตออนไลน์ไม่สำเร็จ
multi-deleted = ลบแล้ว
multi-delete-confirm = ต้องการลบ { $count } ชาร์ตหรือไม่? การกระทำนี้ย้อนกลับไม่ได้
order-updated = อัปเดตลำดับแล้ว
order-update-failed-sort = เปลี่ยนลำดับได้เฉพาะในโหมดเรียงตามค่าเริ่มต้น
fav-created = สร้างรายการโปรดแล้ว
multi-added-to-fav = เพิ่มในรายการโปรดแล้ว
multi-removed-from-fav = นำออกจากรายการโปรดแล้ว
fav-synced = ซิงค์รายการโปรดแล้ว
fav-sync-failed = ซิงค์รายการโปรดไม่สำเร็จ
multi-export-no-file = กรุณาดาวน์โหลดชาร์ตทั้งหมดก่อนส่งออก ที่ขาด: { $charts }
name-empty = ชื่อต้องไม่ว่าง
sync-to-cloud = ซิงค์ขึ้นคลาวด์
sync-outdated = ข้อมูลบนคลาวด์ถูกแก้ไขจากอุปกรณ์อื่นหลังการซิงค์ครั้งล่าสุด ต้องการซิงค์ต่อหรือไม่? (เขียนทับข้อมูลบนคลาวด์)
