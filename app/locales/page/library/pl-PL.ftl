# Texts of the chart library.

multi-export-title = Wybierz miejsce eksportu
exported = Wyeksportowano
