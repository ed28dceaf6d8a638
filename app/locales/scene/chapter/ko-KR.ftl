# The difficulty labels of the built-in chapters' songs; short, to fit the level switch.

diff-easy = 쉬움
diff-hard = 어려움
diff-extreme = 극한
