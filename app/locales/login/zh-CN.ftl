# The login and registration dialog
login = 登录
login-sub = 登录以使用 Tarvo 的在线功能！（谱面、活动、多人游戏等）
back-login = 返回登录
register = 注册
email = 邮箱
username = 用户名
password = 密码
forget-password = 忘记密码？
name-length-req = 用户名长度应在 { $min } 到 { $max } 个字符之间。
name-has-illegal-char = 用户名包含不允许的字符。
pwd-length-req = 密码长度应在 { $min } 到 { $max } 个字符之间。
illegal-email = 不允许的邮箱。
action-success = { $action ->
    [login] 已登录。
    [register] 注册成功。
   *[other] _
}
action-failed = { $action ->
    [login] 登录失败。
    [register] 注册失败。
   *[other] _
}
email-sent = 请查收来自 Tarvo 的激活邮件。
pending-delete-title = 账号注销申请待处理
pending-delete-message = 你的账号有一个待处理的注销申请。继续登录以取消该申请吗？
