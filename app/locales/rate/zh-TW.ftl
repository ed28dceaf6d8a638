# Texts of the rating dialog.

rate = 評分
filter = 依評分篩選
cancel = 取消
confirm = 確認
lower-bound = 下限
upper-bound = 上限
filter-by-tags = 依標籤篩選
