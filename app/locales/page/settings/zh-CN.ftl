# 设置页
label = 设置
general = 通用
audio = 音频
chart = 谱面
debug = 调试
about = 关于
log-exporting = 正在导出日志…
item-lang = 语言
item-fullscreen = 全屏模式
item-vsync = 垂直同步
item-vsync-sub = 重启后生效
vsync-auto = 自动
item-resolution = 窗口分辨率
item-resolution-sub = 窗口模式；自动 = 默认大小
resolution-auto = 自动
item-high-dpi = 高 DPI 渲染
item-high-dpi-sub = 重启后生效；在高分辨率屏幕上更清晰
item-monitor = 显示器
item-monitor-sub = 保存的偏好；全屏使用主显示器
item-monitor-primary = 主显示器
item-keep-awake = 游玩时保持屏幕常亮
item-keep-awake-sub = 游玩期间阻止休眠和屏幕保护
item-focus-assist = 专注助手设置
item-focus-assist-sub = Windows 会在全屏游戏中屏蔽通知；此项打开系统设置
item-focus-assist-btn = 打开设置
item-offline = 离线模式
item-offline-sub = 禁用所有在线功能。
item-offline-sub-zuvo = 跳过在线谱面和排行榜；成绩不会上传。
item-server-status = 服务器状态
item-server-status-sub = 在浏览器中打开服务器状态页。
check-status = 打开
item-mp = 多人游戏
item-mp-sub = 启用多人游戏功能。
item-mp-addr = 多人游戏服务器
item-mp-addr-sub = 连接到自定义的多人游戏服务器。
item-mp-addr-invalid = 服务器地址无效。
item-prefer-reduced-motion = 减少动态效果
item-prefer-reduced-motion-sub = 减少动画和视觉效果
item-lowq = 低分辨率模式
item-lowq-sub = 降低界面质量以提升性能。
item-clear-cache = 清除缓存
item-cache-size-loading = 加载中…
item-cache-size = 缓存大小：{ $size }
item-clear-cache-btn = 清除
item-cache-cleared = 缓存已清除
item-insecure = 不安全连接
item-insecure-sub = 让旧设备也能使用在线功能。
item-enable-rilo = 启用 Rilo
item-enable-rilo-sub = 使用 Rilo 网关提升网络稳定性。
item-rilo-gateway = Rilo 网关
item-rilo-gateway-sub = 使用自定义的 Rilo 网关地址。
item-rilo-gateway-invalid = 网关地址无效。
item-auto-update = 自动下载更新
item-auto-update-sub = 自行下载并安装更新；关闭时在浏览器中打开下载页
item-discord = Discord 动态状态
item-discord-sub = 在 Discord 状态中显示当前谱面（需要 Discord 桌面客户端正在运行）
item-discord-id = Discord 应用 ID
item-discord-id-sub = 来自 Discord 开发者门户的应用 ID
item-discord-id-unset = 未设置
item-discord-id-invalid = Discord 应用 ID 无效（17-20 位数字）
item-adjust = 自动时间调整
item-adjust-sub = 动态调整音频与谱面的偏移。
item-music = 音乐音量
item-sfx = 音效音量
item-bgm = 背景音乐音量
item-cali = 调整偏移
load-cali-failed = 无法加载校准音频。
item-preferred-sample-rate = 首选采样率
preferred-sample-rate-default = 系统默认
item-audio-mode = 音频模式
item-audio-mode-sub = 延迟预设；下方明确指定的采样率/缓冲区优先
audio-mode-default = 默认
audio-mode-low-latency = 低延迟
audio-mode-balanced = 均衡
audio-mode-high-quality = 高音质
item-audio-buffer-size = 音频缓冲区大小
item-audio-device = 输出设备
item-audio-device-sub = 保存的偏好；播放使用系统默认设备
item-audio-device-system = 系统默认
item-audio-stream = 音频流（请求 · 实测延迟）
item-show-acc = 实时准确率
item-ap-fc-indicator = AP/FC 指示
item-ap-fc-indicator-sub = 用判定线颜色指示 AP/FC 状态。
item-show-avg-fps = 显示平均 FPS
item-show-avg-fps-sub = 在结算界面显示平均 FPS。
item-dc-pause = 双击暂停
item-dhint = 多押提示
item-dhint-sub = 高亮需要同时击打的音符。
item-opt = 谱面优化
item-opt-sub = 显著提升游玩时的性能。（如出现异常行为，请关闭此项。）
item-use-keyboard = 使用键盘
item-use-keyboard-sub = 允许用键盘游玩。启用时成绩无法上传。
item-key-preset = 键盘按键
item-key-preset-sub = 键盘模式下哪些按键算作击打
key-preset-any = 任意键
key-preset-4 = 4K (D F J K)
key-preset-6 = 6K (S D F J K L)
key-preset-8 = 8K (A S D F J K L ;)
item-ghost-warning = 鬼键警告
item-ghost-warning-sub = 在结算界面提示未绑定/幽灵按键事件
item-raw-input = 键盘直接轮询 (1 kHz)
item-raw-input-sub = 以 1 kHz 直接从 X 服务器读取键盘，降低击打延迟
item-gamepad = 手柄 (evdev)
item-gamepad-sub = Xbox 手柄按键算作击打；需要键盘模式
item-speed = 速度
item-note-size = 音符大小
item-chart-debug = 显示判定线 ID
item-chart-debug-sub = 显示判定线的 ID 和朝向。
item-touch-debug = 显示触摸点
item-touch-debug-sub = 显示用户的触摸点。
item-export-logs = 导出日志
item-export-logs-sub = 将最近七天的日志导出为 ZIP 压缩包以便反馈。
item-export-logs-button = 导出
item-open-logs-folder = 日志文件夹
item-open-logs-folder-btn = 打开
item-explorer-integration = 资源管理器集成
item-explorer-integration-sub = tarvo:// 链接与 .zip 文件的“导入到 Tarvo”（当前用户）
item-explorer-register = 注册
item-explorer-unregister = 取消注册
item-explorer-integration-failed = 无法更新资源管理器集成
log-export-failed = 无法导出日志
about-content =
    Tarvo v{ $version }

    Tarvo 是一款受 Velkoni 启发、由社区驱动的非商业音乐游戏。

    Tarvo 是由玩家运营的非官方项目，与制作 Velkoni 的公司及其官方团队不存在任何授权、合作或运营关系。

    哔哩哔哩账号：{ $bilibili }
    QQ 频道：{ $qq }
    Discord 服务器：{ $discord }

    推荐加入 QQ 频道或 Discord 服务器，以获取最新动态和帮助。

    人员名单（按字典序）
    开发
    { $development }

    运营
    { $operations }

    文档
    { $documentation }

    美术
    { $art }

    音乐
    { $music }

    音频
    { $audio }

    社区管理
    { $community }

    本地化
    { $localization }

    以及众多志愿谱面审核员。完整名单请见 { $staff_url } 。
