# The multiplayer panel

multiplayer = Multijoueur
connect = Se connecter
connect-must-login = Vous devez vous connecter pour accéder au multijoueur.
connect-success = Connexion réussie.
connect-failed = Échec de la connexion.
connect-authenticate-failed = Échec de l'autorisation.
reconnect = Reconnexion…
create-room = Créer un salon
create-room-success = Salon créé.
create-room-failed = Impossible de créer le salon.
create-invalid-id = Un ID de salon fait au plus 20 caractères et ne contient que A-Z, a-z, 0-9, - et _.
join-room = Rejoindre un salon
join-room-invalid-id = ID de salon invalide.
join-room-failed = Impossible de rejoindre le salon.
leave-room = Quitter le salon
leave-room-failed = Impossible de quitter le salon.
disconnect = Se déconnecter
request-start = Lancer la partie
request-start-no-chart = Choisissez d'abord un chart en ligne.
request-start-failed = Échec du lancement.
user-list = Joueurs
lock-room = { $current ->
    [true] Déverrouiller le salon
   *[false] Verrouiller le salon
}
cycle-room = { $current ->
    [true] Mode cycle
   *[false] Mode normal
}
ready = Prêt
ready-failed = Impossible de se mettre prêt.
cancel-ready = Annuler
room-id = ID du salon : { $id }
download-failed = Échec du téléchargement du chart.
lock-room-failed = Impossible de verrouiller le salon.
cycle-room-failed = Impossible de changer le mode du salon.
chat-placeholder = Écrire un message...
chat-send = Envoyer
chat-empty = Le message est vide.
chat-sent = Envoyé
chat-send-failed = Échec de l'envoi du message.
select-chart-host-only = Seul l'hôte peut choisir les charts.
select-chart-local = Vous ne pouvez choisir que des charts en ligne.
select-chart-failed = Impossible de choisir le chart.
select-chart-not-now = Vous ne pouvez pas choisir de chart maintenant.
msg-create-room = `{ $user }` a créé le salon.
msg-join-room = `{ $user }` a rejoint le salon.
msg-leave-room = `{ $user }` a quitté le salon.
msg-new-host = `{ $user }` est le nouvel hôte.
msg-select-chart = L'hôte `{ $user }` a choisi le chart `{ $chart }` (#{ $id }).
msg-game-start = L'hôte `{ $user }` a lancé la partie.
msg-ready = `{ $user }` est prêt.
msg-cancel-ready = `{ $user }` n'est plus prêt.
msg-cancel-game = `{ $user }` a annulé la partie.
msg-start-playing = La partie a commencé.
msg-played = `{ $user }` a terminé : { $score } ({ $accuracy }){ $full-combo ->
    [true] , full combo.
   *[false] .
}
msg-game-end = La partie est terminée.
msg-abort = `{ $user }` a abandonné la partie.
msg-room-lock = { $lock ->
    [true] Salon verrouillé.
   *[false] Salon déverrouillé.
}
msg-room-cycle = { $cycle ->
    [true] Mode du salon : cycle.
   *[false] Mode du salon : normal.
}
