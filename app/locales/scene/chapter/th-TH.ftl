# The difficulty labels of the built-in chapters' songs; short, to fit the level switch.

diff-easy = ง่าย
diff-hard = ยาก
diff-extreme = สุด
