# Texts of the offset calibration page.

label = HIỆU CHỈNH
