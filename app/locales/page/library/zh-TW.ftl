# Texts of the chart library.

multi-export-title = 選擇匯出位置
exported = 已匯出

label = 譜面庫
local = 本機
popular = 熱門
multi-select-all = 全選
multi-select-invert = 反選
multi-select-status = 已選 { $count } 個
order-by = 排序：{ $order }
order-desc = 降序
order-asc = 升序
multi-export = 匯出
multi-create-fav = 建立收藏夾
multi-manage-fav = 管理收藏夾
multi-delete = 刪除
multi-exporting = 正在匯出（{ $current } / { $total }）
page = 頁碼：{ $current } / { $total }
prev-page = 上一頁
next-page = 下一頁
offline-mode = 離線模式下所有線上功能皆已停用（設定）。
must-login = 請登入以檢視線上譜面。
failed-to-load-online = 載入線上譜面失敗。
multi-deleted = 已刪除
multi-delete-confirm = 確定要刪除 { $count } 個譜面嗎？此操作無法復原。
order-updated = 順序已更新
order-update-failed-sort = 只有在預設排序下才能調整順序。
fav-created = 收藏夾已建立
multi-added-to-fav = 已加入收藏夾
multi-removed-from-fav = 已從收藏夾移除
fav-synced = 收藏夾已同步
fav-sync-failed = 同步收藏夾失敗。
multi-export-no-file = 匯出前請先下載所有譜面。缺少：{ $charts }
name-empty = 名稱不能為空
sync-to-cloud = 同步到雲端
sync-outdated = 自上次同步以來，雲端資料已被其他裝置修改，仍要同步嗎？（覆寫雲端資料）
