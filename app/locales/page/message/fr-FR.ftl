# The messages page
label = MESSAGES
load-msg-fail = Impossible de charger les messages.
no-msg = Rien pour l'instant.
subtitle = { $author } le { $time }
