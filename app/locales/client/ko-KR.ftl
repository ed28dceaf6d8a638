# Favourites kept on the service
favorites-online-only = 온라인 즐겨찾기에는 온라인 채보만 추가할 수 있습니다. 로컬 채보: { $charts }
