# The home page
play = Play
event = Event
respack = Respack
search = Search
not-opened = Not available yet.
not-logged-in = Not Logged In
failed-to-update = Failed to fetch user info.
note-try-login-again = Try logging in again.
update = v{ $version } Update
update-desc = Date: { $date }
    Description: { $desc }
update-ignore = Ignore
update-go = View
update-download-failed = Failed to download the update
update-install-failed = Failed to install the update
change-char = Change Character (Web)
offline-unavailable = Not available offline.
startup-notes-title = Start-up notice
data-moved-aside = The data file could not be read and was moved aside as { $name }; the game started with default settings. Nothing was deleted.
charts-skipped = { $count ->
    [1] One chart folder was
   *[other] { $count } chart folders were
} not added to the library: { $folders }. Nothing was deleted.
collections-unreadable = { $count ->
    [1] One favourites collection could not be read and is kept as it is.
   *[other] { $count } favourites collections could not be read and are kept as they are.
} Nothing was deleted.
