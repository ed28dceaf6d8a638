# Texts of the built-in story chapters: their titles and introductions.

chap-c1 = Vodavi Rivozi
chap-c1-intro = Bir zamanlar Rivozi nehri şehre şarkı söyler, her köprü onunla tempo tutardı.{"\u000A"}{"\u000A"}Bir gece şarkı sustu ve sudaki fenerler birer birer söndü.{"\u000A"}{"\u000A"}Vavi, son ışık sönmeden kayıp ritmi bulmak için kıyı boyunca yola çıkar.
