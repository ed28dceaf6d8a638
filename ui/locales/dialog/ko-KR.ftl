# Texts of the modal dialog.

notice = 알림
ok = 확인
error = 오류
error-copy = 오류 복사
error-copied = 복사됨
