# The home page
play = 플레이
event = 이벤트
respack = 리소스 팩
search = 검색
not-opened = 아직 사용할 수 없습니다.
not-logged-in = 로그인하지 않음
failed-to-update = 사용자 정보를 가져오지 못했습니다.
note-try-login-again = 다시 로그인해 주세요.
update = v{ $version } 업데이트
update-desc = 날짜: { $date }
    설명: { $desc }
update-ignore = 무시
update-go = 보기
update-download-failed = 업데이트를 다운로드하지 못했습니다
update-install-failed = 업데이트를 설치하지 못했습니다
change-char = 캐릭터 변경 (웹)
offline-unavailable = 오프라인에서는 사용할 수 없습니다.
startup-notes-title = 시작 알림
data-moved-aside = 데이터 파일을 읽을 수 없어 { $name }(으)로 옮겨 두고 기본 설정으로 시작했습니다. 삭제된 것은 없습니다.
charts-skipped = 채보 폴더 { $count }개를 라이브러리에 추가하지 못했습니다: { $folders }. 삭제된 것은 없습니다.
collections-unreadable = 즐겨찾기 컬렉션 { $count }개를 읽을 수 없어 그대로 두었습니다. 삭제된 것은 없습니다.
