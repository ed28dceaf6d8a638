# Texts of the chart library.

multi-export-title = Selecione o local de exportação
exported = Exportado
