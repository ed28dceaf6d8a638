# The login and registration dialog
login = 로그인
login-sub = 로그인하고 Tarvo의 온라인 기능을 이용하세요! (채보, 이벤트, 멀티플레이 등)
back-login = 로그인으로 돌아가기
register = 회원가입
email = 이메일
username = 사용자 이름
password = 비밀번호
forget-password = 비밀번호를 잊으셨나요?
name-length-req = 사용자 이름은 { $min }자에서 { $max }자 사이여야 합니다.
name-has-illegal-char = 사용자 이름에 허용되지 않는 문자가 있습니다.
pwd-length-req = 비밀번호는 { $min }자에서 { $max }자 사이여야 합니다.
illegal-email = 허용되지 않는 이메일입니다.
action-success = { $action ->
    [login] 로그인했습니다.
    [register] 회원가입이 완료되었습니다.
   *[other] _
}
action-failed = { $action ->
    [login] 로그인하지 못했습니다.
    [register] 회원가입하지 못했습니다.
   *[other] _
}
email-sent = 받은편지함에서 Tarvo의 인증 메일을 확인해 주세요.
pending-delete-title = 삭제 요청 대기 중
pending-delete-message = 계정에 대기 중인 삭제 요청이 있습니다. 로그인을 계속하여 요청을 취소할까요?
