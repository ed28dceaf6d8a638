# Labels of the chart orders.

time = Waktu
name = Nama
rating = Peringkat
difficulty = Kesulitan
