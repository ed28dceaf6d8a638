# The difficulty labels of the built-in chapters' songs; short, to fit the level switch.

diff-easy = 簡單
diff-hard = 困難
diff-extreme = 極限
