# The messages page
label = MESSAGES
load-msg-fail = Failed to load messages.
no-msg = Nothing yet.
subtitle = { $author } at { $time }
