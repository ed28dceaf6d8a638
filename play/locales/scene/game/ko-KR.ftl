# Texts of the play screen: the offset overlay, the speed label, the early end and the
# exercise range.

to = ~
adjust-offset = 오프셋 조정
offset-cancel = 취소
offset-reset = 초기화
offset-save = 저장
speed = 속도 배율
ex-time-out-of-range = 시간이 범위 안에 있는지 확인하세요.
ex-invalid-format = 잘못된 형식입니다.
ex-time-set = 시간이 변경되었습니다.
