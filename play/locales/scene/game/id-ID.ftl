# Texts of the play screen: the offset overlay, the speed label, the early end and the
# exercise range.

to = ke
adjust-offset = Atur Offset
offset-cancel = Batal
offset-reset = Atur Ulang
offset-save = Simpan
analysis-prompt = Tekan "Analisis" untuk analisis otomatis
analysis-computing = Menganalisis...
auto-offset-btn = Analisis
speed = Pengali Kecepatan
game-over = Permainan Berakhir
ex-time-out-of-range = Pastikan waktu berada dalam batas.
ex-invalid-format = Format tidak valid.
ex-time-set = Waktu diubah.
