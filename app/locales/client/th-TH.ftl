# Favourites kept on the service
favorites-online-only = เพิ่มได้เฉพาะชาร์ตออนไลน์ลงในรายการโปรดออนไลน์ ชาร์ตในเครื่อง: { $charts }
