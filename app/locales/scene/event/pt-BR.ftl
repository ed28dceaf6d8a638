# The event scene's texts, shared with the events page: labels, hints and failure contexts.

label = EVENTOS
load-list-failed = Falha ao carregar os eventos.
load-failed = Falha ao carregar o evento.
load-status-failed = Falha ao carregar o status do evento.
load-ldb-failed = Falha ao carregar o placar do evento.
join-failed = Falha ao participar do evento.
scroll-down-for-more = Role para baixo para ver mais...
btn-join = Participar
btn-not-started = Não iniciado
btn-ongoing = Em andamento
btn-ended = Encerrado
ldb = Placar
