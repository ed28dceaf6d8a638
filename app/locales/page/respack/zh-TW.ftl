# Texts of the resource-pack page.

label = 資源包
default = 預設
load-failed = 載入資源包失敗。
info = 資訊
info-content =
    名稱：{ $name }
    作者：{ $author }
    描述：{ $desc }
export = 匯出
cant-delete-builtin = 無法刪除內建資源包。
deleted = 刪除成功。
