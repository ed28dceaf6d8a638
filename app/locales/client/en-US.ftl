# Favourites kept on the service
favorites-online-only = Only online charts can be added to online favorites. Local charts: { $charts }
