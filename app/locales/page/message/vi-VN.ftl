# The messages page
label = TIN NHẮN
load-msg-fail = Không tải được tin nhắn.
no-msg = Chưa có gì.
subtitle = { $author } lúc { $time }
