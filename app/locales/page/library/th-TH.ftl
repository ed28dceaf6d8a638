# Texts of the chart library.

multi-export-title = เลือกตำแหน่งส่งออก
exported = ส่งออกแล้ว
