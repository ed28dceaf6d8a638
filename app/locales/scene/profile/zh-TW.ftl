# The profile scene's texts: its account buttons, toasts and failure contexts.

logout = 登出
logged-out = 已登出。
delete = 刪除帳號
delete-confirm =
    提交刪除申請後，你的帳號將進入刪除等待期。等待期結束後，帳號將被永久刪除，你將無法再登入或復原。在等待期內，登入帳號即可撤銷刪除申請。
    確定要繼續嗎？
delete-failed = 刪除帳號失敗。
delete-req-sent = 已提交帳號刪除申請。
load-user-failed = 取得使用者資訊失敗。
edit-avatar-success = 頭像已更新。
edit-avatar-failed = 更新頭像失敗。
uploading-avatar = 正在上傳頭像...
load-record-failed = 載入成績失敗。
last-login = 上次登入：{ $time }
badge-admin = 管理員
badge-sponsor = 贊助者
name-copied = 已複製名稱。
zuvo-login-cancelled = 已取消 Zuvo Games 登入。
zuvo-transfer = 遷移舊帳號
transfer-prompt = 要遷移的舊帳號電子郵件
transfer-requesting = 正在申請遷移...
transfer-email-sent = 確認郵件已寄出，請點擊收件匣中的連結完成遷移。
transfer-failed = 申請遷移失敗。
web-login = 在網頁登入
web-login-failed = 無法開啟網頁登入。
