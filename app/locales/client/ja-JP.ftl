# Favourites kept on the service
favorites-online-only = オンラインのお気に入りに追加できるのはオンラインの譜面だけです。ローカルの譜面: { $charts }
