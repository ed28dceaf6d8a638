# Texts of the chart library.

multi-export-title = 내보낼 위치 선택
exported = 내보냈습니다
