# Texts of the built-in story chapters: their titles and introductions.

chap-c1 = Vodavi Rivozi
chap-c1-intro = Ngày xưa, dòng sông Rivozi hát cho thành phố nghe, và mọi cây cầu đều giữ nhịp theo.{"\u000A"}{"\u000A"}Một đêm nọ, tiếng hát ngừng lại, những chiếc đèn lồng bên bờ nước lần lượt tắt.{"\u000A"}{"\u000A"}Vavi lên đường dọc bờ sông để tìm lại nhịp điệu đã mất trước khi ánh sáng cuối cùng lụi tắt.
