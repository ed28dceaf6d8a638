# The profile scene's texts: its account buttons, toasts and failure contexts.

logout = 로그아웃
logged-out = 로그아웃했습니다.
delete = 계정 삭제
delete-confirm =
    삭제 요청을 제출하면 계정이 삭제 대기 기간에 들어갑니다. 이 기간이 끝나면 계정이 영구적으로 삭제되며 더 이상 로그인하거나 복구할 수 없습니다. 대기 기간 동안에는 계정에 로그인하여 삭제 요청을 취소할 수 있습니다.
    계속하시겠습니까?
delete-failed = 계정을 삭제하지 못했습니다.
delete-req-sent = 계정 삭제 요청을 제출했습니다.
load-user-failed = 사용자 정보를 가져오지 못했습니다.
edit-avatar-success = 아바타를 업데이트했습니다.
edit-avatar-failed = 아바타를 업데이트하지 못했습니다.
uploading-avatar = 아바타 업로드 중...
load-record-failed = 기록을 불러오지 못했습니다.
last-login = 마지막 로그인: { $time }
badge-admin = 관리자
badge-sponsor = 후원자
name-copied = 이름을 복사했습니다.
zuvo-login-cancelled = Zuvo Games 로그인이 취소되었습니다.
zuvo-transfer = 이전 계정 이전
transfer-prompt = 이전할 기존 계정의 이메일
transfer-requesting = 이전 요청 중...
transfer-email-sent = 확인 이메일을 보냈습니다. 받은편지함의 링크를 눌러 이전을 완료하세요.
transfer-failed = 이전을 요청하지 못했습니다.
web-login = 웹에서 로그인
web-login-failed = 웹 로그인을 열지 못했습니다.
