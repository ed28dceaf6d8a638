# The difficulty labels of the built-in chapters' songs; short, to fit the level switch.

diff-easy = 易
diff-hard = 難
diff-extreme = 極
