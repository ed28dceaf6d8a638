# Texts of the built-in story chapters: their titles and introductions.

chap-c1 = Vodavi Rivozi
chap-c1-intro = Einst sang der Fluss Rivozi für die Stadt, und jede Brücke hielt mit ihm den Takt.{"\u000A"}{"\u000A"}Eines Nachts verstummte das Lied, und die Laternen am Wasser erloschen eine nach der anderen.{"\u000A"}{"\u000A"}Vavi macht sich am Ufer auf, den verlorenen Rhythmus zu finden, bevor das letzte Licht vergeht.
