# The difficulty labels of the built-in chapters' songs; short, to fit the level switch.

diff-easy = MDH
diff-hard = SLT
diff-extreme = EKS
