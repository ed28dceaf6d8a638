# The event scene's texts, shared with the events page: labels, hints and failure contexts.

label = EVENTS
load-list-failed = Failed to load events.
load-failed = Failed to load event.
load-status-failed = Failed to load event status.
load-ldb-failed = Failed to load event leaderboard.
join-failed = Failed to join event.
scroll-down-for-more = Scroll down for more...
btn-join = Join
btn-not-started = Not Started
btn-ongoing = Ongoing
btn-ended = Ended
ldb = Leaderboard
