# Texts of the chart library.

multi-export-title = 选择导出位置
exported = 已导出
