# Texts of the results screen.

retry = เล่นอีกครั้ง
proceed = ดำเนินการต่อ
detail = รายละเอียด
new-best = สถิติใหม่
max-combo = คอมโบสูงสุด
rks-delta = RKS ที่เปลี่ยน
accuracy = ความแม่นยำ
error = ความคลาดเคลื่อน
uploading = กำลังอัปโหลดสถิติ…
uploaded = อัปโหลดคะแนนแล้ว
upload-failed = อัปโหลดไม่สำเร็จ
upload-cancel = ยกเลิกการอัปโหลด
upload-retry = อัปโหลดอีกครั้ง
still-uploading = กำลังอัปโหลดสถิติขึ้นกระดานผู้นำ…
