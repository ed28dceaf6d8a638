# The multiplayer panel

multiplayer = 멀티플레이
connect = 연결
connect-must-login = 멀티플레이를 이용하려면 로그인해야 합니다.
connect-success = 연결되었습니다.
connect-failed = 연결하지 못했습니다.
connect-authenticate-failed = 인증에 실패했습니다.
reconnect = 다시 연결하는 중…
create-room = 방 만들기
create-room-success = 방을 만들었습니다.
create-room-failed = 방을 만들지 못했습니다.
create-invalid-id = 방 ID는 20자 이하이며 A-Z, a-z, 0-9, -, _ 만 쓸 수 있습니다.
join-room = 방 참가
join-room-invalid-id = 잘못된 방 ID입니다.
join-room-failed = 방에 참가하지 못했습니다.
leave-room = 방 나가기
leave-room-failed = 방을 나가지 못했습니다.
disconnect = 연결 끊기
request-start = 게임 시작
request-start-no-chart = 먼저 온라인 채보를 선택하세요.
request-start-failed = 시작하지 못했습니다.
user-list = 사용자
lock-room = { $current ->
    [true] 방 잠금 해제
   *[false] 방 잠그기
}
cycle-room = { $current ->
    [true] 순환 모드
   *[false] 일반 모드
}
ready = 준비
ready-failed = 준비하지 못했습니다.
cancel-ready = 취소
room-id = 방 ID: { $id }
download-failed = 채보를 내려받지 못했습니다.
lock-room-failed = 방을 잠그지 못했습니다.
cycle-room-failed = 방 모드를 바꾸지 못했습니다.
chat-placeholder = 메시지 입력...
chat-send = 보내기
chat-empty = 메시지가 비어 있습니다.
chat-sent = 보냄
chat-send-failed = 메시지를 보내지 못했습니다.
select-chart-host-only = 방장만 채보를 선택할 수 있습니다.
select-chart-local = 온라인 채보만 선택할 수 있습니다.
select-chart-failed = 채보를 선택하지 못했습니다.
select-chart-not-now = 지금은 채보를 선택할 수 없습니다.
msg-create-room = `{ $user }` 님이 방을 만들었습니다.
msg-join-room = `{ $user }` 님이 방에 들어왔습니다.
msg-leave-room = `{ $user }` 님이 방을 나갔습니다.
msg-new-host = `{ $user }` 님이 새 방장이 되었습니다.
msg-select-chart = 방장 `{ $user }` 님이 채보 `{ $chart }` (#{ $id }) 를 선택했습니다.
msg-game-start = 방장 `{ $user }` 님이 게임을 시작했습니다.
msg-ready = `{ $user }` 님이 준비했습니다.
msg-cancel-ready = `{ $user }` 님이 준비를 취소했습니다.
msg-cancel-game = `{ $user }` 님이 게임을 취소했습니다.
msg-start-playing = 게임이 시작되었습니다.
msg-played = `{ $user }` 님의 플레이 종료: { $score } ({ $accuracy }){ $full-combo ->
    [true] , 풀 콤보.
   *[false] .
}
msg-game-end = 게임이 끝났습니다.
msg-abort = `{ $user }` 님이 게임을 중단했습니다.
msg-room-lock = { $lock ->
    [true] 방이 잠겼습니다.
   *[false] 방 잠금이 풀렸습니다.
}
msg-room-cycle = { $cycle ->
    [true] 방 모드가 순환으로 바뀌었습니다.
   *[false] 방 모드가 일반으로 바뀌었습니다.
}
