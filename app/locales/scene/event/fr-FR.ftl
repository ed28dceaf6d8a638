# The event scene's texts, shared with the events page: labels, hints and failure contexts.

label = ÉVÉNEMENTS
load-list-failed = Échec du chargement des événements.
load-failed = Échec du chargement de l'événement.
load-status-failed = Échec du chargement du statut de l'événement.
load-ldb-failed = Échec du chargement du classement de l'événement.
join-failed = Impossible de rejoindre l'événement.
scroll-down-for-more = Faites défiler pour en voir plus...
btn-join = Rejoindre
btn-not-started = Pas commencé
btn-ongoing = En cours
btn-ended = Terminé
ldb = Classement
