# Texts of the play screen: the offset overlay, the speed label, the early end and the
# exercise range.

to = to
adjust-offset = Adjust Offset
offset-cancel = Cancel
offset-reset = Reset
offset-save = Save
analysis-prompt = Press "Analyze" to auto-analyze
analysis-computing = Analyzing...
auto-offset-btn = Analyze
speed = Speed Multiplier
game-over = Game Over
ex-time-out-of-range = Make sure time is within bounds.
ex-invalid-format = Invalid format.
ex-time-set = Time changed.
