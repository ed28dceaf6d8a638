# Texts of the chart library.

multi-export-title = 选择导出位置
exported = 已导出

label = 谱面库
local = 本地
popular = 热门
multi-select-all = 全选
multi-select-invert = 反选
multi-select-status = 已选 { $count } 个
order-by = 排序：{ $order }
order-desc = 降序
order-asc = 升序
multi-export = 导出
multi-create-fav = 创建收藏夹
multi-manage-fav = 管理收藏夹
multi-delete = 删除
multi-exporting = 正在导出（{ $current } / { $total }）
page = 页码：{ $current } / { $total }
prev-page = 上一页
next-page = 下一页
offline-mode = 离线模式下所有在线功能均已禁用（设置）。
must-login = 请登录以查看在线谱面。
failed-to-load-online = 加载在线谱面失败。
multi-deleted = 已删除
multi-delete-confirm = 确定要删除 { $count } 个谱面吗？此操作无法撤销。
order-updated = 顺序已更新
order-update-failed-sort = 只有在默认排序下才能调整顺序。
fav-created = 收藏夹已创建
multi-added-to-fav = 已添加到收藏夹
multi-removed-from-fav = 已从收藏夹移除
fav-synced = 收藏夹已同步
fav-sync-failed = 同步收藏夹失败。
multi-export-no-file = 导出前请先下载所有谱面。缺少：{ $charts }
name-empty = 名称不能为空
sync-to-cloud = 同步到云端
sync-outdated = 自上次同步以来，云端数据已被其他设备修改，仍要同步吗？（覆盖云端数据）
