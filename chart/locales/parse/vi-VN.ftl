unknown-note-type = Loại nốt không xác định: { $type }.
json-parse-failed = Không đọc được JSON của chart.
judge-line-location = Tại vạch phán định #{ $jlid }.

type-events-parse-failed = Không đọc được sự kiện { $type }.
incline-events-parse-failed = Không đọc được sự kiện độ nghiêng.
paint-events-parse-failed = Không đọc được sự kiện vẽ.
text-events-parse-failed = Không đọc được sự kiện văn bản.
color-events-parse-failed = Không đọc được sự kiện màu.
gif-events-parse-failed = Không đọc được sự kiện GIF.
illustration-load-failed = Không tải được ảnh minh họa tại { $path }.
gif-load-failed = Không tải được GIF tại { $path }.
judge-line-location-name = Tại vạch phán định #{ $jlid } ({ $name }).
hitsound-missing = Thiếu âm thanh đánh `{ $name }`.

alpha-events-parse-failed = Không đọc được sự kiện độ trong suốt.
rotate-events-parse-failed = Không đọc được sự kiện xoay.
move-events-parse-failed = Không đọc được sự kiện di chuyển.

unexpected-eol = Kết thúc dòng bất ngờ.
expected-f32 = Cần một giá trị f32.
expected-usize = Cần một giá trị usize.
expected-tween = Cần một đường cong.
no-notes-inserted = Có vẻ chart không có nốt nào.
unknown-command = Lệnh không xác định: { $cmd }.
bp-error = Các sự kiện BPM (bp) phải liền nhau và nằm ở đầu tệp.
expected-01 = Cần 0 / 1 (nốt thật / nốt giả).
unexpected-extra = Nội dung thừa bất ngờ: { $next }.
line-location = Tại dòng #{ $lid }.

shader-load-failed = Không tải được shader từ { $path }.
shader-not-found = Không tìm thấy shader dựng sẵn { $shader }.
effect-location = Tại hiệu ứng #{ $id }.
video-load-failed = Không đọc được video từ { $path }.
