# Texts of the offset calibration page.

label = KALIBRASI
