# Texts of the chart library.

multi-export-title = Экспортлох байршлыг сонгох
exported = Экспортлогдлоо
