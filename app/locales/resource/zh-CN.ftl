# Texts of the built-in story chapters: their titles and introductions.

chap-c1 = Vodavi Rivozi
chap-c1-intro = 从前，里沃济河为这座城市歌唱，每一座桥都随它打着节拍。{"\u000A"}{"\u000A"}一天夜里，歌声停了，水边的灯笼一盏接一盏地熄灭。{"\u000A"}{"\u000A"}在最后一盏灯熄灭之前，瓦薇沿着河岸出发，去寻找失落的节奏。
