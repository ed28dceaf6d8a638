# Labels of the chart orders.

time = เวลา
name = ชื่อ
rating = คะแนน
difficulty = ความยาก
