# Texts of the chart library.

multi-export-title = Pilih lokasi ekspor
exported = Diekspor
