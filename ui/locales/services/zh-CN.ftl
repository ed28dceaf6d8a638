# Texts of the engine's scene module: the text-input dialog and the UI sound notice.

input = 输入
input-msg = 请输入文字。
input-hint = 输入文字
cancel = 取消
confirm = 确认
read-file-failed = 读取文件失败。
pasted = 已从剪贴板粘贴。
audio-backend-init-failed = 音频初始化失败，以静音模式运行。
