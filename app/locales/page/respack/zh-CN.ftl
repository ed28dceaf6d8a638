# Texts of the resource-pack page.

label = 资源包
default = 默认
load-failed = 加载资源包失败。
info = 信息
info-content =
    名称：{ $name }
    作者：{ $author }
    描述：{ $desc }
export = 导出
cant-delete-builtin = 无法删除内置资源包。
deleted = 删除成功。
