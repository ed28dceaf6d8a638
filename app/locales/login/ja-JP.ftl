# The login and registration dialog
login = ログイン
login-sub = ログインして Tarvo のオンライン機能を利用しよう！（譜面、イベント、マルチプレイなど）
back-login = ログインに戻る
register = 登録
email = メールアドレス
username = ユーザー名
password = パスワード
forget-password = パスワードをお忘れですか？
name-length-req = ユーザー名は { $min } 文字以上 { $max } 文字以下にしてください。
name-has-illegal-char = ユーザー名に使用できない文字が含まれています。
pwd-length-req = パスワードは { $min } 文字以上 { $max } 文字以下にしてください。
illegal-email = 使用できないメールアドレスです。
action-success = { $action ->
    [login] ログインしました。
    [register] 登録しました。
   *[other] _
}
action-failed = { $action ->
    [login] ログインに失敗しました。
    [register] 登録に失敗しました。
   *[other] _
}
email-sent = Tarvo からの認証メールが届いていないか受信箱を確認してください。
pending-delete-title = 削除申請が保留中です
pending-delete-message = このアカウントには保留中の削除申請があります。ログインを続けて申請を取り消しますか？
