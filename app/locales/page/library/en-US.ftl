# Texts of the chart library.

multi-export-title = Select export location
exported = Exported
