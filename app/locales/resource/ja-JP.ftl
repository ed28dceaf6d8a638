# Texts of the built-in story chapters: their titles and introductions.

chap-c1 = Vodavi Rivozi
chap-c1-intro = かつてリヴォジ川は街に歌い、すべての橋がその拍子を刻んでいた。{"\u000A"}{"\u000A"}ある夜、歌は途絶え、水辺の灯りがひとつ、またひとつと消えていった。{"\u000A"}{"\u000A"}最後の灯りが消える前に、ヴァヴィは失われたリズムを探して川岸を歩き出す。
