# Texts of the chart library.

multi-export-title = Choisir l’emplacement d’export
exported = Exporté

label = BIBLIOTHÈQUE
local = Local
popular = Populaire
multi-select-all = Tout sélectionner
multi-select-invert = Inverser la sélection
multi-select-status = { $count } sélectionné(s)
order-by = Trier par : { $order }
order-desc = Décroissant
order-asc = Croissant
multi-export = Exporter
multi-create-fav = Créer des favoris
multi-manage-fav = Gérer les favoris
multi-delete = Supprimer
multi-exporting = Exportation ({ $current } / { $total })
page = Page : { $current } / { $total }
prev-page = Précédent
next-page = Suivant
offline-mode = Toutes les fonctions en ligne sont désactivées en mode hors ligne (paramètres).
must-login = Connectez-vous pour voir les charts en ligne.
failed-to-load-online = Impossible de charger les charts en ligne.
multi-deleted = Supprimé
multi-delete-confirm = Voulez-vous vraiment supprimer { $count } charts ? Cette action est irréversible.
order-updated = Ordre mis à jour
order-update-failed-sort = L'ordre ne peut être modifié qu'avec le tri par défaut.
fav-created = Favoris créés
multi-added-to-fav = Ajouté aux favoris
multi-removed-from-fav = Retiré des favoris
fav-synced = Favoris synchronisés
fav-sync-failed = Échec de la synchronisation des favoris.
multi-export-no-file = Téléchargez tous les charts avant d'exporter. Manquants : { $charts }
name-empty = Le nom ne peut pas être vide
sync-to-cloud = Synchroniser vers le cloud
sync-outdated = Les données du cloud ont été modifiées par d'autres appareils depuis la dernière synchronisation. Synchroniser quand même ? (Écrase les données du cloud)
