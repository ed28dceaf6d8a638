# The difficulty labels of the built-in chapters' songs; short, to fit the level switch.

diff-easy = FÁC
diff-hard = DIF
diff-extreme = EXT
