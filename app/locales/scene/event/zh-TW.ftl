# The event scene's texts, shared with the events page: labels, hints and failure contexts.

label = 活動
load-list-failed = 載入活動失敗。
load-failed = 載入活動失敗。
load-status-failed = 載入活動狀態失敗。
load-ldb-failed = 載入活動排行榜失敗。
join-failed = 參加活動失敗。
scroll-down-for-more = 向下捲動查看更多...
btn-join = 參加
btn-not-started = 未開始
btn-ongoing = 進行中
btn-ended = 已結束
ldb = 排行榜
