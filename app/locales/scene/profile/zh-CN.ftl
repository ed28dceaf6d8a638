# The profile scene's texts: its account buttons, toasts and failure contexts.

logout = 退出登录
logged-out = 已退出登录。
delete = 注销账号
delete-confirm =
    提交注销申请后，你的账号将进入注销等待期。等待期结束后，账号将被永久删除，你将无法再登录或恢复。在等待期内，登录账号即可撤销注销申请。
    确定要继续吗？
delete-failed = 注销账号失败。
delete-req-sent = 已提交账号注销申请。
load-user-failed = 获取用户信息失败。
edit-avatar-success = 头像已更新。
edit-avatar-failed = 更新头像失败。
uploading-avatar = 正在上传头像...
load-record-failed = 加载成绩失败。
last-login = 上次登录：{ $time }
badge-admin = 管理员
badge-sponsor = 赞助者
name-copied = 已复制名称。
zuvo-login-cancelled = 已取消 Zuvo Games 登录。
zuvo-transfer = 迁移旧账号
transfer-prompt = 要迁移的旧账号邮箱
transfer-requesting = 正在申请迁移...
transfer-email-sent = 确认邮件已发送，请点击收件箱中的链接完成迁移。
transfer-failed = 申请迁移失败。
web-login = 在网页登录
web-login-failed = 无法打开网页登录。
