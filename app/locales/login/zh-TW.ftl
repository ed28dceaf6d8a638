# The login and registration dialog
login = 登入
login-sub = 登入以使用 Tarvo 的線上功能！（譜面、活動、多人遊戲等）
back-login = 返回登入
register = 註冊
email = 電子郵件
username = 使用者名稱
password = 密碼
forget-password = 忘記密碼？
name-length-req = 使用者名稱長度應介於 { $min } 到 { $max } 個字元之間。
name-has-illegal-char = 使用者名稱包含不允許的字元。
pwd-length-req = 密碼長度應介於 { $min } 到 { $max } 個字元之間。
illegal-email = 不允許的電子郵件。
action-success = { $action ->
    [login] 已登入。
    [register] 註冊成功。
   *[other] _
}
action-failed = { $action ->
    [login] 登入失敗。
    [register] 註冊失敗。
   *[other] _
}
email-sent = 請至收件匣查收來自 Tarvo 的啟用郵件。
pending-delete-title = 帳號刪除申請待處理
pending-delete-message = 你的帳號有一個待處理的刪除申請。繼續登入以取消該申請嗎？
