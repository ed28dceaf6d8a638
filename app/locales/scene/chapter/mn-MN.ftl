# The difficulty labels of the built-in chapters' songs; short, to fit the level switch.

diff-easy = ХЯЛ
diff-hard = ХЭЦ
diff-extreme = ОНЦ
