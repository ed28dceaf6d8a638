# Favourites kept on the service
favorites-online-only = Apenas charts online podem ser adicionados aos favoritos online. Charts locais: { $charts }
