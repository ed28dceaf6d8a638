# The difficulty labels of the built-in chapters' songs; short, to fit the level switch.

diff-easy = LT
diff-hard = SW
diff-extreme = EX
