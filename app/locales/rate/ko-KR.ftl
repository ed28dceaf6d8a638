# Texts of the rating dialog.

rate = 평가
filter = 평점으로 필터
cancel = 취소
confirm = 확인
lower-bound = 하한
upper-bound = 상한
filter-by-tags = 태그로 필터
