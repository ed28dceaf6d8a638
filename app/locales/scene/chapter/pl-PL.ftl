# The difficulty labels of the built-in chapters' songs; short, to fit the level switch.

diff-easy = ŁAT
diff-hard = TRU
diff-extreme = EKS
