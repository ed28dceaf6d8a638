# The difficulty labels of the built-in chapters' songs; short, to fit the level switch.

diff-easy = FAC
diff-hard = DIF
diff-extreme = EX
