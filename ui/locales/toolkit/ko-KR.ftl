# Texts of the engine's UI toolkit.

input = 입력
input-msg = 텍스트를 입력하세요.
input-hint = 텍스트 입력
cancel = 취소
confirm = 확인
read-file-failed = 파일을 읽지 못했습니다.
pasted = 클립보드에서 붙여넣었습니다.
audio-backend-init-failed = 오디오를 초기화하지 못해 소리 없이 실행합니다.
