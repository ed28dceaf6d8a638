# The event scene's texts, shared with the events page: labels, hints and failure contexts.

label = WYDARZENIA
load-list-failed = Nie udało się wczytać wydarzeń.
load-failed = Nie udało się wczytać wydarzenia.
load-status-failed = Nie udało się wczytać stanu wydarzenia.
load-ldb-failed = Nie udało się wczytać rankingu wydarzenia.
join-failed = Nie udało się dołączyć do wydarzenia.
scroll-down-for-more = Przewiń w dół, aby zobaczyć więcej...
btn-join = Dołącz
btn-not-started = Nie rozpoczęto
btn-ongoing = Trwa
btn-ended = Zakończone
ldb = Ranking
