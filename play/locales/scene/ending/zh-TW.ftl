# Texts of the results screen.

retry = 重試
proceed = 繼續
detail = 詳情
new-best = 新紀錄
max-combo = 最大連擊
rks-delta = RKS 變化
accuracy = 準確率
error = 誤差
uploading = 正在上傳成績…
uploaded = 成績已上傳。
upload-failed = 上傳失敗。
upload-cancel = 取消上傳
upload-retry = 重新上傳
still-uploading = 正在上傳成績到排行榜…
