# Texts of the chart library.

multi-export-title = 選擇匯出位置
exported = 已匯出
