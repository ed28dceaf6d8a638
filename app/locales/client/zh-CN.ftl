# Favourites kept on the service
favorites-online-only = 只能将在线谱面添加到在线收藏。本地谱面：{ $charts }
