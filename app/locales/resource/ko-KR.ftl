# Texts of the built-in story chapters: their titles and introductions.

chap-c1 = Vodavi Rivozi
chap-c1-intro = 옛날 리보지 강은 도시를 위해 노래했고, 모든 다리가 그 박자를 맞췄다.{"\u000A"}{"\u000A"}어느 밤 노래가 멈추자, 물가의 등불이 하나둘 꺼져 갔다.{"\u000A"}{"\u000A"}바비는 마지막 불빛이 사라지기 전에 잃어버린 리듬을 찾아 강둑을 따라 길을 나선다.
