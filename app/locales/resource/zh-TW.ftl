# Texts of the built-in story chapters: their titles and introductions.

chap-c1 = Vodavi Rivozi
chap-c1-intro = 從前，里沃濟河為這座城市歌唱，每一座橋都隨它打著節拍。{"\u000A"}{"\u000A"}一天夜裡，歌聲停了，水邊的燈籠一盞接一盞地熄滅。{"\u000A"}{"\u000A"}在最後一盞燈熄滅之前，瓦薇沿著河岸出發，去尋找失落的節奏。
