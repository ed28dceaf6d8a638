# The home page
play = プレイ
event = イベント
respack = リソースパック
search = 検索
not-opened = まだ利用できません。
not-logged-in = 未ログイン
failed-to-update = ユーザー情報の取得に失敗しました。
note-try-login-again = もう一度ログインしてください。
update = v{ $version } アップデート
update-desc = 日付：{ $date }
    説明：{ $desc }
update-ignore = 無視
update-go = 表示
update-download-failed = アップデートのダウンロードに失敗しました
update-install-failed = アップデートのインストールに失敗しました
change-char = キャラクターを変更（Web）
offline-unavailable = オフラインでは利用できません。
startup-notes-title = 起動時のお知らせ
data-moved-aside = データファイルを読み込めなかったため { $name } として退避し、初期設定で起動しました。削除されたものはありません。
charts-skipped = { $count } 個の譜面フォルダーをライブラリに追加できませんでした：{ $folders }。削除されたものはありません。
collections-unreadable = { $count } 個のお気に入りコレクションを読み込めませんでした。そのまま残してあります。削除されたものはありません。
