# The difficulty labels of the built-in chapters' songs; short, to fit the level switch.

diff-easy = 简单
diff-hard = 困难
diff-extreme = 极限
