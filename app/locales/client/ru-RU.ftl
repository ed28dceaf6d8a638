# Favourites kept on the service
favorites-online-only = В онлайн-избранное можно добавлять только онлайн-чарты. Локальные чарты: { $charts }
