# Texts of the rating dialog.

rate = Үнэлэх
filter = Үнэлгээгээр шүүх
cancel = Болих
confirm = Батлах
lower-bound = Доод хязгаар
upper-bound = Дээд хязгаар
filter-by-tags = Шошгоор шүүх
