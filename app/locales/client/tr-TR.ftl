# Favourites kept on the service
favorites-online-only = Çevrimiçi favorilere yalnızca çevrimiçi chartlar eklenebilir. Yerel chartlar: { $charts }
