# Texts of the chart library.

multi-export-title = Choisir l’emplacement d’export
exported = Exporté
