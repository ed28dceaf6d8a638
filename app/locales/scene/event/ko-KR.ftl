# The event scene's texts, shared with the events page: labels, hints and failure contexts.

label = 이벤트
load-list-failed = 이벤트를 불러오지 못했습니다.
load-failed = 이벤트를 불러오지 못했습니다.
load-status-failed = 이벤트 상태를 불러오지 못했습니다.
load-ldb-failed = 이벤트 순위표를 불러오지 못했습니다.
join-failed = 이벤트에 참가하지 못했습니다.
scroll-down-for-more = 아래로 스크롤하여 더 보기...
btn-join = 참가
btn-not-started = 시작 전
btn-ongoing = 진행 중
btn-ended = 종료됨
ldb = 순위표
