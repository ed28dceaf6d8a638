# Texts of the built-in story chapters: their titles and introductions.

chap-c1 = Vodavi Rivozi
chap-c1-intro = The river Rivozi once sang to the city, and every bridge kept time with it.{"\u000A"}{"\u000A"}One night the song stopped, and the lanterns along the water went dark one by one.{"\u000A"}{"\u000A"}Vavi sets out along the banks to find the lost rhythm before the last light fades.
