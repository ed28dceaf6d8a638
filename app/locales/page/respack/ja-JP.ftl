# Texts of the resource-pack page.

label = リソースパック
default = デフォルト
load-failed = リソースパックの読み込みに失敗しました。
info = 情報
info-content =
    名前：{ $name }
    作者：{ $author }
    説明：{ $desc }
export = エクスポート
cant-delete-builtin = 内蔵のリソースパックは削除できません。
deleted = 削除しました。
