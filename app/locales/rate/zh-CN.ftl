# Texts of the rating dialog.

rate = 评分
filter = 按评分筛选
cancel = 取消
confirm = 确认
lower-bound = 下限
upper-bound = 上限
filter-by-tags = 按标签筛选
