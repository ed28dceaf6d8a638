# Texts of the chart grid's card menu.

select = Chọn
move-to-first = Chuyển lên đầu
move-to-last = Chuyển xuống cuối
move-before = Chuyển lên trước…
move-after = Chuyển ra sau…
choose-target = Vui lòng chọn đích
