# The messages page
label = NACHRICHTEN
load-msg-fail = Nachrichten konnten nicht geladen werden.
no-msg = Noch nichts da.
subtitle = { $author } am { $time }
