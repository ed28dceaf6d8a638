# The home page
play = Jouer
event = Événement
respack = Pack de ressources
search = Recherche
not-opened = Pas encore disponible.
not-logged-in = Non connecté
failed-to-update = Impossible de récupérer les informations du compte.
note-try-login-again = Veuillez vous reconnecter.
update = Mise à jour v{ $version }
update-desc = Date : { $date }
    Description : { $desc }
update-ignore = Ignorer
update-go = Voir
update-download-failed = Échec du téléchargement de la mise à jour
update-install-failed = Échec de l'installation de la mise à jour
change-char = Changer de personnage (Web)
offline-unavailable = Indisponible hors ligne.
startup-notes-title = Avis au démarrage
data-moved-aside = Le fichier de données était illisible et a été mis de côté sous le nom { $name } ; le jeu a démarré avec les réglages par défaut. Rien n'a été supprimé.
charts-skipped = { $count } dossiers de charts n'ont pas été ajoutés à la bibliothèque : { $folders }. Rien n'a été supprimé.
collections-unreadable = { $count } collections de favoris sont illisibles et restent telles quelles. Rien n'a été supprimé.
