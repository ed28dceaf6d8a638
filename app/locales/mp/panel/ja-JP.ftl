# The multiplayer panel

multiplayer = マルチプレイ
connect = 接続
connect-must-login = マルチプレイを利用するにはログインしてください。
connect-success = 接続しました。
connect-failed = 接続に失敗しました。
connect-authenticate-failed = 認証に失敗しました。
reconnect = 再接続中…
create-room = ルームを作成
create-room-success = ルームを作成しました。
create-room-failed = ルームの作成に失敗しました。
create-invalid-id = ルームIDは20文字以内で、A-Z、a-z、0-9、-、_ のみ使えます。
join-room = ルームに参加
join-room-invalid-id = 無効なルームIDです。
join-room-failed = ルームへの参加に失敗しました。
leave-room = ルームを退出
leave-room-failed = ルームの退出に失敗しました。
disconnect = 切断
request-start = ゲーム開始
request-start-no-chart = 先にオンライン譜面を選んでください。
request-start-failed = 開始に失敗しました。
user-list = ユーザー
lock-room = { $current ->
    [true] ロック解除
   *[false] ルームをロック
}
cycle-room = { $current ->
    [true] サイクルモード
   *[false] 通常モード
}
ready = 準備完了
ready-failed = 準備に失敗しました。
cancel-ready = キャンセル
room-id = ルームID：{ $id }
download-failed = 譜面のダウンロードに失敗しました。
lock-room-failed = ルームのロックに失敗しました。
cycle-room-failed = ルームモードの変更に失敗しました。
chat-placeholder = メッセージを入力...
chat-send = 送信
chat-empty = メッセージが空です。
chat-sent = 送信しました
chat-send-failed = メッセージの送信に失敗しました。
select-chart-host-only = 譜面を選べるのはホストだけです。
select-chart-local = 選べるのはオンライン譜面だけです。
select-chart-failed = 譜面の選択に失敗しました。
select-chart-not-now = 今は譜面を選べません。
msg-create-room = `{ $user }` がルームを作成しました。
msg-join-room = `{ $user }` がルームに参加しました。
msg-leave-room = `{ $user }` がルームを退出しました。
msg-new-host = `{ $user }` が新しいホストになりました。
msg-select-chart = ホスト `{ $user }` が譜面 `{ $chart }` (#{ $id }) を選びました。
msg-game-start = ホスト `{ $user }` がゲームを開始しました。
msg-ready = `{ $user }` は準備完了です。
msg-cancel-ready = `{ $user }` が準備を取り消しました。
msg-cancel-game = `{ $user }` がゲームを中止しました。
msg-start-playing = ゲームが始まりました。
msg-played = `{ $user }` のプレイ終了：{ $score } ({ $accuracy }){ $full-combo ->
    [true] 、フルコンボ。
   *[false] 。
}
msg-game-end = ゲームが終了しました。
msg-abort = `{ $user }` がゲームを中断しました。
msg-room-lock = { $lock ->
    [true] ルームをロックしました。
   *[false] ルームのロックを解除しました。
}
msg-room-cycle = { $cycle ->
    [true] ルームモードをサイクルにしました。
   *[false] ルームモードを通常にしました。
}
