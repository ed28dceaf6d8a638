# Favourites kept on the service
favorites-online-only = Seuls les charts en ligne peuvent être ajoutés aux favoris en ligne. Charts locaux : { $charts }
