# The event scene's texts, shared with the events page: labels, hints and failure contexts.

label = 活动
load-list-failed = 加载活动失败。
load-failed = 加载活动失败。
load-status-failed = 加载活动状态失败。
load-ldb-failed = 加载活动排行榜失败。
join-failed = 参加活动失败。
scroll-down-for-more = 向下滚动查看更多...
btn-join = 参加
btn-not-started = 未开始
btn-ongoing = 进行中
btn-ended = 已结束
ldb = 排行榜
