# Texts of the offset calibration page.

label = 校準
