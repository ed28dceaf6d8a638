# Texts of the chart library.

multi-export-title = Chọn vị trí xuất
exported = Đã xuất
