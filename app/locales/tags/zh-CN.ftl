# Texts of the tags dialog.

filter = 按标签筛选
edit = 编辑标签
invalid-tag = 标签无效。
wanted = 需要的标签
unwanted = 排除的标签
cancel = 取消
confirm = 确认
filter-by-rating = 按评分筛选
regular = 常规
troll = 整活
plain = 朴素
visual = 观赏
filter-me = 我上传的
filter-unreviewed = 未审核
filter-reviewed = 仅已审核
filter-stabilize = 稳定申请
