# หน้าการตั้งค่า
label = การตั้งค่า
general = ทั่วไป
audio = เสียง
chart = ชาร์ต
debug = ดีบัก
about = ข้อมูล
log-exporting = กำลังส่งออกบันทึก…
item-lang = ภาษา
item-fullscreen = โหมดเต็มจอ
item-vsync = VSync
item-vsync-sub = มีผลหลังเริ่มใหม่
vsync-auto = อัตโนมัติ
item-resolution = ความละเอียดหน้าต่าง
item-resolution-sub = โหมดหน้าต่าง; อัตโนมัติ = ขนาดเริ่มต้น
resolution-auto = อัตโนมัติ
item-high-dpi = การแสดงผล DPI สูง
item-high-dpi-sub = มีผลหลังเริ่มใหม่; คมชัดขึ้นบนจอ HiDPI
item-monitor = จอภาพ
item-monitor-sub = ค่าที่บันทึกไว้; เต็มจอใช้จอหลัก
item-monitor-primary = จอหลัก
item-keep-awake = เปิดหน้าจอค้างไว้ขณะเล่น
item-keep-awake-sub = ป้องกันการพักเครื่องและโปรแกรมรักษาหน้าจอระหว่างเล่น
item-focus-assist = การตั้งค่าตัวช่วยโฟกัส
item-focus-assist-sub = Windows ซ่อนการแจ้งเตือนในเกมเต็มจอ; เปิดการตั้งค่าระบบ
item-focus-assist-btn = เปิดการตั้งค่า
item-offline = โหมดออฟไลน์
item-offline-sub = ปิดฟังก์ชันออนไลน์ทั้งหมด
item-offline-sub-zuvo = ข้ามชาร์ตและกระดานผู้นำออนไลน์; ไม่อัปโหลดคะแนน
item-server-status = สถานะเซิร์ฟเวอร์
item-server-status-sub = เปิดหน้าสถานะเซิร์ฟเวอร์ในเบราว์เซอร์
check-status = เปิด
item-mp = ผู้เล่นหลายคน
item-mp-sub = เปิดใช้ฟังก์ชันผู้เล่นหลายคน
item-mp-addr = เซิร์ฟเวอร์ผู้เล่นหลายคน
item-mp-addr-sub = เชื่อมต่อเซิร์ฟเวอร์ผู้เล่นหลายคนที่กำหนดเอง
item-mp-addr-invalid = ที่อยู่เซิร์ฟเวอร์ไม่ถูกต้อง
item-prefer-reduced-motion = ลดการเคลื่อนไหว
item-prefer-reduced-motion-sub = ลดแอนิเมชันและเอฟเฟกต์ภาพ
item-lowq = โหมดความละเอียดต่ำ
item-lowq-sub = ลดคุณภาพของ UI เพื่อเพิ่มประสิทธิภาพ
item-clear-cache = ล้างแคช
item-cache-size-loading = กำลังโหลด…
item-cache-size = ขนาดแคช: { $size }
item-clear-cache-btn = ล้าง
item-cache-cleared = ล้างแคชแล้ว
item-insecure = การเชื่อมต่อที่ไม่ปลอดภัย
item-insecure-sub = ให้อุปกรณ์รุ่นเก่าใช้ฟังก์ชันออนไลน์ได้
item-enable-rilo = เปิดใช้ Rilo
item-enable-rilo-sub = ใช้เกตเวย์ Rilo เพื่อให้เครือข่ายเสถียรขึ้น
item-rilo-gateway = เกตเวย์ Rilo
item-rilo-gateway-sub = ใช้ที่อยู่เกตเวย์ Rilo ที่กำหนดเอง
item-rilo-gateway-invalid = ที่อยู่เกตเวย์ไม่ถูกต้อง
item-auto-update = ดาวน์โหลดอัปเดตอัตโนมัติ
item-auto-update-sub = ดาวน์โหลดและติดตั้งอัปเดตเอง; เมื่อปิด จะเปิดหน้าดาวน์โหลดในเบราว์เซอร์
item-discord = Discord Rich Presence
item-discord-sub = แสดงชาร์ตปัจจุบันในสถานะ Discord (ต้องเปิดแอป Discord บนเดสก์ท็อป)
item-discord-id = ID แอป Discord
item-discord-id-sub = ID แอปพลิเคชันจากพอร์ทัลนักพัฒนา Discord
item-discord-id-unset = ยังไม่ได้ตั้ง
item-discord-id-invalid = ID แอป Discord ไม่ถูกต้อง (17-20 หลัก)
item-adjust = ปรับเวลาอัตโนมัติ
item-adjust-sub = ปรับออฟเซ็ตของเสียงและชาร์ตแบบไดนามิก
item-music = ระดับเสียงเพลง
item-sfx = ระดับเสียงเอฟเฟกต์
item-bgm = ระดับเสียงเพลงพื้นหลัง
item-cali = ปรับออฟเซ็ต
load-cali-failed = โหลดเสียงสำหรับปรับเทียบไม่สำเร็จ
item-preferred-sample-rate = อัตราสุ่มตัวอย่างที่ต้องการ
preferred-sample-rate-default = ค่าเริ่มต้นของระบบ
item-audio-mode = โหมดเสียง
item-audio-mode-sub = ค่าที่ตั้งไว้ของความหน่วง; อัตรา/บัฟเฟอร์ที่ระบุด้านล่างมีผลก่อน
audio-mode-default = ค่าเริ่มต้น
audio-mode-low-latency = หน่วงต่ำ
audio-mode-balanced = สมดุล
audio-mode-high-quality = คุณภาพสูง
item-audio-buffer-size = ขนาดบัฟเฟอร์เสียง
item-audio-device = อุปกรณ์เอาต์พุต
item-audio-device-sub = ค่าที่บันทึกไว้; การเล่นใช้อุปกรณ์เริ่มต้นของระบบ
item-audio-device-system = ค่าเริ่มต้นของระบบ
item-audio-stream = สตรีมเสียง (ที่ขอ · ความหน่วงที่วัดได้)
item-show-acc = ความแม่นยำแบบเรียลไทม์
item-ap-fc-indicator = ตัวบ่งชี้ AP/FC
item-ap-fc-indicator-sub = ใช้สีเส้นเพื่อบอกสถานะ AP/FC
item-show-avg-fps = แสดง FPS เฉลี่ย
item-show-avg-fps-sub = แสดง FPS เฉลี่ยในหน้าผลลัพธ์
item-dc-pause = แตะสองครั้งเพื่อหยุดชั่วคราว
item-dhint = คำใบ้โน้ตพร้อมกัน
item-dhint-sub = เน้นโน้ตที่ต้องกดพร้อมกัน
item-opt = การปรับแต่งชาร์ต
item-opt-sub = เพิ่มประสิทธิภาพขณะเล่นอย่างมาก (หากมีพฤติกรรมผิดปกติ ให้ปิด)
item-use-keyboard = ใช้คีย์บอร์ด
item-use-keyboard-sub = เล่นด้วยคีย์บอร์ด เมื่อเปิดจะอัปโหลดคะแนนไม่ได้
item-key-preset = ปุ่มคีย์บอร์ด
item-key-preset-sub = ปุ่มใดนับเป็นการกดในโหมดคีย์บอร์ด
key-preset-any = ปุ่มใดก็ได้
key-preset-4 = 4K (D F J K)
key-preset-6 = 6K (S D F J K L)
key-preset-8 = 8K (A S D F J K L ;)
item-ghost-warning = คำเตือน Ghosting
item-ghost-warning-sub = เตือนในหน้าผลลัพธ์เรื่องการกดปุ่มที่ไม่ได้ผูก/ผี
item-raw-input = อ่านคีย์บอร์ดโดยตรง (1 kHz)
item-raw-input-sub = อ่านคีย์บอร์ดจากเซิร์ฟเวอร์ X โดยตรงที่ 1 kHz เพื่อลดความหน่วง
item-gamepad = เกมแพด (evdev)
item-gamepad-sub = คอนโทรลเลอร์ Xbox นับเป็นปุ่มกด; ต้องใช้โหมดคีย์บอร์ด
item-speed = ความเร็ว
item-note-size = ขนาดโน้ต
item-chart-debug = แสดง ID เส้น
item-chart-debug-sub = แสดง ID และทิศทางของเส้น
item-touch-debug = แสดงจุดสัมผัส
item-touch-debug-sub = แสดงจุดที่ผู้ใช้สัมผัส
item-export-logs = ส่งออกบันทึก
item-export-logs-sub = ส่งออกบันทึกเจ็ดวันล่าสุดเป็นไฟล์ ZIP เพื่อแจ้งปัญหา
item-export-logs-button = ส่งออก
item-open-logs-folder = โฟลเดอร์บันทึก
item-open-logs-folder-btn = เปิด
item-explorer-integration = การเชื่อมต่อกับ Explorer
item-explorer-integration-sub = ลิงก์ tarvo:// และ 'นำเข้าไปยัง Tarvo' สำหรับไฟล์ .zip (ต่อผู้ใช้)
item-explorer-register = ลงทะเบียน
item-explorer-unregister = ยกเลิกการลงทะเบียน
item-explorer-integration-failed = อัปเดตการเชื่อมต่อกับ Explorer ไม่สำเร็จ
log-export-failed = ส่งออกบันทึกไม่สำเร็จ
about-content =
    Tarvo v{ $version }

    Tarvo เป็นเกมจังหวะที่ไม่แสวงหากำไรซึ่งขับเคลื่อนโดยชุมชน ได้แรงบันดาลใจจาก Velkoni

    Tarvo เป็นโครงการไม่เป็นทางการที่ดำเนินการโดยผู้เล่น ไม่มีความสัมพันธ์ด้านลิขสิทธิ์ ความร่วมมือ หรือการดำเนินงานกับบริษัทผู้สร้าง Velkoni หรือทีมงานทางการของบริษัท

    บัญชี BiliBili: { $bilibili }
    กิลด์ QQ: { $qq }
    เซิร์ฟเวอร์ Discord: { $discord }

    แนะนำให้เข้าร่วมกิลด์ QQ หรือเซิร์ฟเวอร์ Discord เพื่อรับข่าวสารและความช่วยเหลือ

    รายชื่อทีมงาน (เรียงตามตัวอักษร)
    การพัฒนา
    { $development }

    การดำเนินงาน
    { $operations }

    เอกสาร
    { $documentation }

    ศิลปะ
    { $art }

    ดนตรี
    { $music }

    เสียง
    { $audio }

    การดูแลชุมชน
    { $community }

    การแปล
    { $localization }

    และผู้ตรวจชาร์ตอาสาสมัครอีกมากมาย ดูรายชื่อทั้งหมดได้ที่ { $staff_url }
