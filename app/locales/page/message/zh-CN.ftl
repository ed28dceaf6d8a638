# The messages page
label = 消息
load-msg-fail = 加载消息失败。
no-msg = 暂时没有内容。
subtitle = { $author } 于 { $time }
