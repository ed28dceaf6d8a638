# Texts of the tags dialog.

filter = 依標籤篩選
edit = 編輯標籤
invalid-tag = 標籤無效。
wanted = 需要的標籤
unwanted = 排除的標籤
cancel = 取消
confirm = 確認
filter-by-rating = 依評分篩選
regular = 常規
troll = 整活
plain = 樸素
visual = 觀賞
filter-me = 我上傳的
filter-unreviewed = 未審核
filter-reviewed = 僅已審核
filter-stabilize = 穩定申請
