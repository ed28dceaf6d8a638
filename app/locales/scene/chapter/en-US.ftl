# The difficulty labels of the built-in chapters' songs; short, to fit the level switch.

diff-easy = EZ
diff-hard = HD
diff-extreme = EX
