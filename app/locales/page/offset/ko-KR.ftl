# Texts of the offset calibration page.

label = 보정
