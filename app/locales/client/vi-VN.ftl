# Favourites kept on the service
favorites-online-only = Chỉ có thể thêm chart trực tuyến vào mục yêu thích trực tuyến. Chart cục bộ: { $charts }
