# Texts of the chart library.

multi-export-title = Выберите место экспорта
exported = Экспортировано
