# Texts of the tags dialog.

filter = Шошгоор шүүх
edit = Шошго засах
invalid-tag = Буруу шошго.
wanted = Хүссэн шошго
unwanted = Хүсээгүй шошго
cancel = Болих
confirm = Батлах
filter-by-rating = Үнэлгээгээр шүүх
regular = Энгийн
troll = Тролл
plain = Энгийн хэлбэр
visual = Дүрслэл
filter-me = Өөрөө байршуулсан
filter-unreviewed = Хянагдаагүй
filter-reviewed = Зөвхөн хянагдсан
filter-stabilize = Тогтворжуулах хүсэлт
