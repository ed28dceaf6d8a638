# The difficulty labels of the built-in chapters' songs; short, to fit the level switch.

diff-easy = KLY
diff-hard = ZOR
diff-extreme = UÇ
