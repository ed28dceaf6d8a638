# Texts of the tags dialog.

filter = Filter by Tags
edit = Edit Tags
invalid-tag = Invalid tags.
wanted = Desired Tags
unwanted = Undesired Tags
cancel = Cancel
confirm = Confirm
filter-by-rating = Filter by Rating
regular = Regular
troll = Troll
plain = Plain
visual = Visual
filter-me = Uploaded by Self
filter-unreviewed = Unreviewed
filter-reviewed = Only Reviewed
filter-stabilize = Stabilization Request
