# Texts of the tags dialog.

filter = Filtrer par tags
edit = Modifier les tags
invalid-tag = Tags invalides.
wanted = Tags souhaités
unwanted = Tags exclus
cancel = Annuler
confirm = Confirmer
filter-by-rating = Filtrer par note
regular = Normal
troll = Troll
plain = Simple
visual = Visuel
filter-me = Mis en ligne par moi
filter-unreviewed = Non vérifié
filter-reviewed = Vérifiés seulement
filter-stabilize = Demande de stabilisation
