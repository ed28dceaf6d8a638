# Favourites kept on the service
favorites-online-only = 只能將線上譜面加入線上收藏。本地譜面：{ $charts }
