# The event scene's texts, shared with the events page: labels, hints and failure contexts.

label = イベント
load-list-failed = イベントの読み込みに失敗しました。
load-failed = イベントの読み込みに失敗しました。
load-status-failed = イベントの状態の読み込みに失敗しました。
load-ldb-failed = イベントのランキングの読み込みに失敗しました。
join-failed = イベントへの参加に失敗しました。
scroll-down-for-more = 下にスクロールして詳細を表示...
btn-join = 参加
btn-not-started = 未開始
btn-ongoing = 開催中
btn-ended = 終了
ldb = ランキング
