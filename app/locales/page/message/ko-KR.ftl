# The messages page
label = 메시지
load-msg-fail = 메시지를 불러오지 못했습니다.
no-msg = 아직 아무것도 없습니다.
subtitle = { $author } · { $time }
