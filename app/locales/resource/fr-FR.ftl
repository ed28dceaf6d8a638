# Texts of the built-in story chapters: their titles and introductions.

chap-c1 = Vodavi Rivozi
chap-c1-intro = Autrefois, la rivière Rivozi chantait pour la ville, et chaque pont suivait sa cadence.{"\u000A"}{"\u000A"}Une nuit, le chant s'est tu, et les lanternes au bord de l'eau se sont éteintes une à une.{"\u000A"}{"\u000A"}Vavi longe les berges pour retrouver le rythme perdu avant que la dernière lumière ne s'éteigne.
