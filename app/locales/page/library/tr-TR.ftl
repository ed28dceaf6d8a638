# Texts of the chart library.

multi-export-title = Dışa aktarma konumunu seçin
exported = Dışa aktarıldı
