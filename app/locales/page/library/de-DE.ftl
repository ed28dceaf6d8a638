# Texts of the chart library.

multi-export-title = Exportziel wählen
exported = Exportiert
