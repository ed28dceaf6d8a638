# The multiplayer panel

multiplayer = 多人遊戲
connect = 連線
connect-must-login = 登入後才能使用多人遊戲功能。
connect-success = 連線成功。
connect-failed = 連線失敗。
connect-authenticate-failed = 驗證失敗。
reconnect = 正在重新連線…
create-room = 建立房間
create-room-success = 房間已建立。
create-room-failed = 建立房間失敗。
create-invalid-id = 房間 ID 最多 20 個字元，只能包含 A-Z、a-z、0-9、- 和 _。
join-room = 加入房間
join-room-invalid-id = 房間 ID 無效。
join-room-failed = 加入房間失敗。
leave-room = 離開房間
leave-room-failed = 離開房間失敗。
disconnect = 中斷連線
request-start = 開始遊戲
request-start-no-chart = 請先選擇一張線上譜面。
request-start-failed = 開始失敗。
user-list = 使用者
lock-room = { $current ->
    [true] 解鎖房間
   *[false] 鎖定房間
}
cycle-room = { $current ->
    [true] 輪換模式
   *[false] 一般模式
}
ready = 準備
ready-failed = 準備失敗。
cancel-ready = 取消
room-id = 房間 ID：{ $id }
download-failed = 下載譜面失敗。
lock-room-failed = 鎖定房間失敗。
cycle-room-failed = 切換房間模式失敗。
chat-placeholder = 輸入訊息...
chat-send = 傳送
chat-empty = 訊息是空的。
chat-sent = 已傳送
chat-send-failed = 傳送訊息失敗。
select-chart-host-only = 只有房主可以選擇譜面。
select-chart-local = 只能選擇線上譜面。
select-chart-failed = 選擇譜面失敗。
select-chart-not-now = 現在不能選擇譜面。
msg-create-room = `{ $user }` 建立了房間。
msg-join-room = `{ $user }` 加入了房間。
msg-leave-room = `{ $user }` 離開了房間。
msg-new-host = `{ $user }` 成為新房主。
msg-select-chart = 房主 `{ $user }` 選擇了譜面 `{ $chart }` (#{ $id })。
msg-game-start = 房主 `{ $user }` 開始了遊戲。
msg-ready = `{ $user }` 已準備。
msg-cancel-ready = `{ $user }` 取消了準備。
msg-cancel-game = `{ $user }` 取消了遊戲。
msg-start-playing = 遊戲開始。
msg-played = `{ $user }` 完成了遊玩：{ $score } ({ $accuracy }){ $full-combo ->
    [true] ，全連。
   *[false] 。
}
msg-game-end = 遊戲結束。
msg-abort = `{ $user }` 放棄了遊戲。
msg-room-lock = { $lock ->
    [true] 房間已鎖定。
   *[false] 房間已解鎖。
}
msg-room-cycle = { $cycle ->
    [true] 房間模式已切換為輪換。
   *[false] 房間模式已切換為一般。
}
