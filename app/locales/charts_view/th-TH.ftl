# Texts of the chart grid's card menu.

select = เลือก
move-to-first = ย้ายไปแรกสุด
move-to-last = ย้ายไปท้ายสุด
move-before = ย้ายไปก่อน…
move-after = ย้ายไปหลัง…
choose-target = โปรดเลือกเป้าหมาย
