# Texts of the chart library.

multi-export-title = エクスポート先を選択
exported = エクスポートしました
