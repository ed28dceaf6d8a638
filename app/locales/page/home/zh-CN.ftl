# The home page
play = 开始
event = 活动
respack = 资源包
search = 搜索
not-opened = 暂未开放。
not-logged-in = 未登录
failed-to-update = 获取用户信息失败。
note-try-login-again = 请尝试重新登录。
update = v{ $version } 更新
update-desc = 日期：{ $date }
    描述：{ $desc }
update-ignore = 忽略
update-go = 查看
update-download-failed = 下载更新失败
update-install-failed = 安装更新失败
change-char = 更换角色（网页）
offline-unavailable = 离线时不可用。
startup-notes-title = 启动提示
data-moved-aside = 数据文件无法读取，已另存为 { $name }；游戏以默认设置启动。没有删除任何内容。
charts-skipped = 有 { $count } 个谱面文件夹未加入曲库：{ $folders }。没有删除任何内容。
collections-unreadable = 有 { $count } 个收藏夹无法读取，已原样保留。没有删除任何内容。
