# The word filter
contains-banned-words = ข้อความที่คุณป้อนมีคำต้องห้าม โปรดตรวจสอบแล้วส่งอีกครั้ง
