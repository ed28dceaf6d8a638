# Favourites kept on the service
favorites-online-only = Zu Online-Favoriten können nur Online-Charts hinzugefügt werden. Lokale Charts: { $charts }
