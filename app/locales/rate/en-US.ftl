# Texts of the rating dialog.

rate = Rate
filter = Filter by Rating
cancel = Cancel
confirm = Confirm
lower-bound = Lower-Bound
upper-bound = Upper-Bound
filter-by-tags = Filter by Tags
