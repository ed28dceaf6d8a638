# Texts of the results screen.

retry = 재시도
proceed = 계속
detail = 상세
new-best = 신기록
max-combo = 최대 콤보
rks-delta = RKS 변화
accuracy = 정확도
error = 오차
uploading = 기록 업로드 중…
uploaded = 점수가 업로드되었습니다.
upload-failed = 업로드에 실패했습니다.
upload-cancel = 업로드 취소
upload-retry = 업로드 재시도
still-uploading = 리더보드에 기록 업로드 중…
