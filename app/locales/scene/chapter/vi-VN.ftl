# The difficulty labels of the built-in chapters' songs; short, to fit the level switch.

diff-easy = DỄ
diff-hard = KHÓ
diff-extreme = CỰC
