# Texts of the tags dialog.

filter = 태그로 필터
edit = 태그 편집
invalid-tag = 잘못된 태그입니다.
wanted = 원하는 태그
unwanted = 제외할 태그
cancel = 취소
confirm = 확인
filter-by-rating = 평점으로 필터
regular = 일반
troll = 트롤
plain = 플레인
visual = 비주얼
filter-me = 내가 업로드
filter-unreviewed = 미심사
filter-reviewed = 심사된 것만
filter-stabilize = 안정화 요청
