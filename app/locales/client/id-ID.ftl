# Favourites kept on the service
favorites-online-only = Hanya chart daring yang dapat ditambahkan ke favorit daring. Chart lokal: { $charts }
