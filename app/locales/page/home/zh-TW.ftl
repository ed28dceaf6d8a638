# The home page
play = 開始
event = 活動
respack = 資源包
search = 搜尋
not-opened = 暫未開放。
not-logged-in = 未登入
failed-to-update = 取得使用者資訊失敗。
note-try-login-again = 請嘗試重新登入。
update = v{ $version } 更新
update-desc = 日期：{ $date }
    描述：{ $desc }
update-ignore = 忽略
update-go = 查看
update-download-failed = 下載更新失敗
update-install-failed = 安裝更新失敗
change-char = 更換角色（網頁）
offline-unavailable = 離線時無法使用。
startup-notes-title = 啟動提示
data-moved-aside = 資料檔無法讀取，已另存為 { $name }；遊戲以預設設定啟動。沒有刪除任何內容。
charts-skipped = 有 { $count } 個譜面資料夾未加入曲庫：{ $folders }。沒有刪除任何內容。
collections-unreadable = 有 { $count } 個收藏夾無法讀取，已原樣保留。沒有刪除任何內容。
