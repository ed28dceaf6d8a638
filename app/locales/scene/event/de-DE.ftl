# The event scene's texts, shared with the events page: labels, hints and failure contexts.

label = EVENTS
load-list-failed = Events konnten nicht geladen werden.
load-failed = Event konnte nicht geladen werden.
load-status-failed = Event-Status konnte nicht geladen werden.
load-ldb-failed = Event-Bestenliste konnte nicht geladen werden.
join-failed = Teilnahme am Event fehlgeschlagen.
scroll-down-for-more = Nach unten scrollen für mehr...
btn-join = Teilnehmen
btn-not-started = Nicht gestartet
btn-ongoing = Läuft
btn-ended = Beendet
ldb = Bestenliste
