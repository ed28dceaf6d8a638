# The profile scene's texts: its account buttons, toasts and failure contexts.

logout = ログアウト
logged-out = ログアウトしました。
delete = アカウント削除
delete-confirm =
    削除リクエストを送信すると、アカウントは削除保留期間に入ります。期間が終了するとアカウントは完全に削除され、ログインや復元はできなくなります。保留期間中はアカウントにログインすることで削除リクエストを取り消せます。
    続行しますか？
delete-failed = アカウントを削除できませんでした。
delete-req-sent = アカウント削除リクエストを送信しました。
load-user-failed = ユーザー情報を取得できませんでした。
edit-avatar-success = アバターを更新しました。
edit-avatar-failed = アバターを更新できませんでした。
uploading-avatar = アバターをアップロード中...
load-record-failed = 記録を読み込めませんでした。
last-login = 最終ログイン：{ $time }
badge-admin = 管理者
badge-sponsor = スポンサー
name-copied = 名前をコピーしました。
zuvo-login-cancelled = Zuvo Games のログインがキャンセルされました。
zuvo-transfer = 旧アカウントを移行
transfer-prompt = 移行する旧アカウントのメールアドレス
transfer-requesting = 移行をリクエスト中...
transfer-email-sent = 確認メールを送信しました。受信箱のリンクをクリックして移行を完了してください。
transfer-failed = 移行をリクエストできませんでした。
web-login = Web でログイン
web-login-failed = Web ログインを開けませんでした。
