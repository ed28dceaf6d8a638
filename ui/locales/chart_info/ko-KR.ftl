# Texts of the chart-info editor form.

edit-chart = 채보 편집
level-displayed = 레벨
chart-name = 이름
author = 채보가
composer = 작곡가
illustrator = 일러스트레이터
diff = 난이도
preview-time = 미리 듣기
preview-hint = "시작 - 끝" 형식으로 입력하세요.
invalid-time = 미리 듣기 값이 올바르지 않습니다.
preview-too-short = 미리 듣기가 너무 짧습니다.
preview-too-long = 미리 듣기가 너무 깁니다.
offset = 오프셋
aspect-ratio = 화면 비율
ps = 참고:
aspect-hint = 화면 비율은 "너비:높이" 형식이나 실수로 입력하세요.
force-aspect-ratio = 화면 비율 고정
dim = 배경 밝기
chart-file = 채보
music-file = 음악
illu-file = 일러스트
tip = 팁
intro = 설명
tags = 태그
tag-exists = 중복된 태그가 있습니다.
illegal-input = 허용되지 않는 입력입니다.
