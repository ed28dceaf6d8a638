# The messages page
label = 訊息
load-msg-fail = 載入訊息失敗。
no-msg = 暫時沒有內容。
subtitle = { $author } 於 { $time }
