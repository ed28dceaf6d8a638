# Trang cài đặt
label = CÀI ĐẶT
general = Chung
audio = Âm thanh
chart = Chart
debug = Gỡ lỗi
about = Thông tin
log-exporting = Đang xuất nhật ký…
item-lang = Ngôn ngữ
item-fullscreen = Toàn màn hình
item-vsync = VSync
item-vsync-sub = Áp dụng sau khi khởi động lại
vsync-auto = Tự động
item-resolution = Độ phân giải cửa sổ
item-resolution-sub = Chế độ cửa sổ; Tự động = kích thước mặc định
resolution-auto = Tự động
item-high-dpi = Kết xuất DPI cao
item-high-dpi-sub = Áp dụng sau khi khởi động lại; sắc nét hơn trên màn hình HiDPI
item-monitor = Màn hình
item-monitor-sub = Lựa chọn được lưu; toàn màn hình dùng màn hình chính
item-monitor-primary = Chính
item-keep-awake = Giữ màn hình sáng khi chơi
item-keep-awake-sub = Ngăn chế độ ngủ và trình bảo vệ màn hình khi chơi
item-focus-assist = Cài đặt Hỗ trợ tập trung
item-focus-assist-sub = Windows chặn thông báo trong trò chơi toàn màn hình; mở cài đặt hệ thống
item-focus-assist-btn = Mở cài đặt
item-offline = Chế độ ngoại tuyến
item-offline-sub = Tắt mọi chức năng trực tuyến.
item-offline-sub-zuvo = Bỏ qua chart và bảng xếp hạng trực tuyến; điểm không được tải lên.
item-server-status = Trạng thái máy chủ
item-server-status-sub = Mở trang trạng thái máy chủ trong trình duyệt.
check-status = Mở
item-mp = Nhiều người chơi
item-mp-sub = Bật chức năng nhiều người chơi.
item-mp-addr = Máy chủ nhiều người chơi
item-mp-addr-sub = Kết nối tới máy chủ nhiều người chơi tùy chỉnh.
item-mp-addr-invalid = Địa chỉ máy chủ không hợp lệ.
item-prefer-reduced-motion = Giảm chuyển động
item-prefer-reduced-motion-sub = Giảm hoạt ảnh và hiệu ứng hình ảnh
item-lowq = Chế độ độ phân giải thấp
item-lowq-sub = Giảm chất lượng giao diện để tăng hiệu năng.
item-clear-cache = Xóa bộ nhớ đệm
item-cache-size-loading = Đang tải…
item-cache-size = Kích thước bộ nhớ đệm: { $size }
item-clear-cache-btn = Xóa
item-cache-cleared = Đã xóa bộ nhớ đệm
item-insecure = Kết nối không an toàn
item-insecure-sub = Cho phép thiết bị cũ dùng chức năng trực tuyến.
item-enable-rilo = Bật Rilo
item-enable-rilo-sub = Dùng cổng Rilo để mạng ổn định hơn.
item-rilo-gateway = Cổng Rilo
item-rilo-gateway-sub = Dùng địa chỉ cổng Rilo tùy chỉnh.
item-rilo-gateway-invalid = Địa chỉ cổng không hợp lệ.
item-auto-update = Tự động tải bản cập nhật
item-auto-update-sub = Tự tải và cài bản cập nhật; khi tắt, trang tải về sẽ mở trong trình duyệt
item-discord = Discord Rich Presence
item-discord-sub = Hiện chart đang chơi trong trạng thái Discord (cần ứng dụng Discord trên máy đang chạy)
item-discord-id = ID ứng dụng Discord
item-discord-id-sub = ID ứng dụng từ cổng nhà phát triển Discord
item-discord-id-unset = Chưa đặt
item-discord-id-invalid = ID ứng dụng Discord không hợp lệ (17-20 chữ số)
item-adjust = Tự động điều chỉnh thời gian
item-adjust-sub = Điều chỉnh độ lệch âm thanh và chart một cách linh hoạt.
item-music = Âm lượng nhạc
item-sfx = Âm lượng hiệu ứng
item-bgm = Âm lượng nhạc nền
item-cali = Chỉnh độ lệch
load-cali-failed = Không tải được âm thanh hiệu chỉnh.
item-preferred-sample-rate = Tần số lấy mẫu ưu tiên
preferred-sample-rate-default = Mặc định hệ thống
item-audio-mode = Chế độ âm thanh
item-audio-mode-sub = Cấu hình độ trễ; tần số/bộ đệm đặt bên dưới được ưu tiên
audio-mode-default = Mặc định
audio-mode-low-latency = Độ trễ thấp
audio-mode-balanced = Cân bằng
audio-mode-high-quality = Chất lượng cao
item-audio-buffer-size = Kích thước bộ đệm âm thanh
item-audio-device = Thiết bị đầu ra
item-audio-device-sub = Lựa chọn được lưu; phát âm thanh dùng thiết bị mặc định của hệ thống
item-audio-device-system = Mặc định hệ thống
item-audio-stream = Luồng âm thanh (yêu cầu · độ trễ đo được)
item-show-acc = Độ chính xác thời gian thực
item-ap-fc-indicator = Chỉ báo AP/FC
item-ap-fc-indicator-sub = Dùng màu vạch để báo trạng thái AP/FC.
item-show-avg-fps = Hiện FPS trung bình
item-show-avg-fps-sub = Hiện FPS trung bình trên màn hình kết quả.
item-dc-pause = Chạm hai lần để tạm dừng
item-dhint = Gợi ý đồng thời
item-dhint-sub = Làm nổi bật các nốt cần đánh cùng lúc.
item-opt = Tối ưu chart
item-opt-sub = Tăng đáng kể hiệu năng khi chơi. (Nếu có hành vi lạ, hãy tắt.)
item-use-keyboard = Dùng bàn phím
item-use-keyboard-sub = Chơi bằng bàn phím. Khi bật, không thể tải điểm lên.
item-key-preset = Phím bàn phím
item-key-preset-sub = Những phím được tính là đánh trong chế độ bàn phím
key-preset-any = Phím bất kỳ
key-preset-4 = 4K (D F J K)
key-preset-6 = 6K (S D F J K L)
key-preset-8 = 8K (A S D F J K L ;)
item-ghost-warning = Cảnh báo ghosting
item-ghost-warning-sub = Cảnh báo trên màn hình kết quả về sự kiện phím không gán/ảo
item-raw-input = Đọc bàn phím trực tiếp (1 kHz)
item-raw-input-sub = Đọc bàn phím trực tiếp từ máy chủ X ở 1 kHz để giảm độ trễ
item-gamepad = Tay cầm (evdev)
item-gamepad-sub = Tay cầm Xbox được tính là phím đánh; cần chế độ bàn phím
item-speed = Tốc độ
item-note-size = Kích thước nốt
item-chart-debug = Hiện ID vạch
item-chart-debug-sub = Hiện ID và hướng của các vạch.
item-touch-debug = Hiện điểm chạm
item-touch-debug-sub = Hiện các điểm chạm của người dùng.
item-export-logs = Xuất nhật ký
item-export-logs-sub = Xuất nhật ký bảy ngày gần nhất thành tệp ZIP để gửi phản hồi.
item-export-logs-button = Xuất
item-open-logs-folder = Thư mục nhật ký
item-open-logs-folder-btn = Mở
item-explorer-integration = Tích hợp Explorer
item-explorer-integration-sub = Liên kết tarvo:// và 'Nhập vào Tarvo' cho tệp .zip (theo người dùng)
item-explorer-register = Đăng ký
item-explorer-unregister = Hủy đăng ký
item-explorer-integration-failed = Không cập nhật được tích hợp Explorer
log-export-failed = Không xuất được nhật ký
about-content =
    Tarvo v{ $version }

    Tarvo là trò chơi nhịp điệu phi thương mại do cộng đồng phát triển, lấy cảm hứng từ Velkoni.

    Tarvo là dự án không chính thức do người chơi vận hành. Dự án không có quan hệ giấy phép, hợp tác hay vận hành nào với công ty làm ra Velkoni hay đội ngũ chính thức của công ty đó.

    Tài khoản BiliBili: { $bilibili }
    Hội QQ: { $qq }
    Máy chủ Discord: { $discord }

    Bạn nên tham gia hội QQ hoặc máy chủ Discord để nhận tin mới và được hỗ trợ.

    Danh sách đội ngũ (theo thứ tự chữ cái)
    Phát triển
    { $development }

    Vận hành
    { $operations }

    Tài liệu
    { $documentation }

    Mỹ thuật
    { $art }

    Âm nhạc
    { $music }

    Âm thanh
    { $audio }

    Quản lý cộng đồng
    { $community }

    Bản địa hóa
    { $localization }

    Cùng nhiều người duyệt chart tình nguyện khác. Danh sách đầy đủ có tại { $staff_url } .
