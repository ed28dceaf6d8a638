# The difficulty labels of the built-in chapters' songs; short, to fit the level switch.

diff-easy = ЛЕГ
diff-hard = СЛЖ
diff-extreme = ЭКС
