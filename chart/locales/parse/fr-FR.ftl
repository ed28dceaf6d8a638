unknown-note-type = Type de note inconnu : { $type }.
json-parse-failed = Impossible de lire le JSON du chart.
judge-line-location = Dans la ligne de jugement n° { $jlid }.

type-events-parse-failed = Impossible de lire les événements { $type }.
incline-events-parse-failed = Impossible de lire les événements d’inclinaison.
paint-events-parse-failed = Impossible de lire les événements de peinture.
text-events-parse-failed = Impossible de lire les événements de texte.
color-events-parse-failed = Impossible de lire les événements de couleur.
gif-events-parse-failed = Impossible de lire les événements GIF.
illustration-load-failed = Impossible de charger l’illustration { $path }.
gif-load-failed = Impossible de charger le GIF { $path }.
judge-line-location-name = Dans la ligne de jugement n° { $jlid } ({ $name }).
hitsound-missing = Le son de frappe `{ $name }` est introuvable.

alpha-events-parse-failed = Impossible de lire les événements d’opacité.
rotate-events-parse-failed = Impossible de lire les événements de rotation.
move-events-parse-failed = Impossible de lire les événements de déplacement.

unexpected-eol = Fin de ligne inattendue.
expected-f32 = f32 attendu.
expected-usize = usize attendu.
expected-tween = Courbe attendue.
no-notes-inserted = Le chart ne semble contenir aucune note.
unknown-command = Commande inconnue : { $cmd }.
bp-error = Les événements de BPM (bp) doivent se suivre en tête du fichier.
expected-01 = 0 / 1 attendu (vraie note / fausse note).
unexpected-extra = Contenu supplémentaire inattendu : { $next }.
line-location = À la ligne n° { $lid }.

shader-load-failed = Impossible de charger le shader depuis { $path }.
shader-not-found = Shader prédéfini { $shader } introuvable.
effect-location = Dans l’effet n° { $id }.
video-load-failed = Impossible de lire la vidéo { $path }.
