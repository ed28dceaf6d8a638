# Texts of the rating dialog.

rate = Đánh giá
filter = Lọc theo đánh giá
cancel = Hủy
confirm = Xác nhận
lower-bound = Cận dưới
upper-bound = Cận trên
filter-by-tags = Lọc theo thẻ
