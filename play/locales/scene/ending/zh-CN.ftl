# Texts of the results screen.

retry = 重试
proceed = 继续
detail = 详情
new-best = 新纪录
max-combo = 最大连击
rks-delta = RKS 变化
accuracy = 准确率
error = 误差
uploading = 正在上传成绩…
uploaded = 成绩已上传。
upload-failed = 上传失败。
upload-cancel = 取消上传
upload-retry = 重新上传
still-uploading = 正在上传成绩到排行榜…
