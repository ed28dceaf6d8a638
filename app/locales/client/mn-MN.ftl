# Favourites kept on the service
favorites-online-only = Онлайн дуртай жагсаалтад зөвхөн онлайн чарт нэмэх боломжтой. Дотоод чартууд: { $charts }
