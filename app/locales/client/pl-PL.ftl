# Favourites kept on the service
favorites-online-only = Do ulubionych online można dodać tylko charty online. Charty lokalne: { $charts }
