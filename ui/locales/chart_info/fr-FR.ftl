# Texts of the chart-info editor form.

edit-chart = Modifier le chart
level-displayed = Niveau
chart-name = Nom
author = Charteur
composer = Compositeur
illustrator = Illustrateur
diff = Difficulté
preview-time = Aperçu audio
preview-hint = Utilisez le format « DÉBUT - FIN ».
invalid-time = Paramètres d’aperçu audio invalides.
preview-too-short = Aperçu trop court.
preview-too-long = Aperçu trop long.
offset = Décalage
aspect-ratio = Format d’image
ps = Astuce :
aspect-hint = Le format d’image s’écrit « largeur:hauteur » ou sous forme de nombre réel.
force-aspect-ratio = Forcer le format d’image
dim = Luminosité de l’arrière-plan
chart-file = Chart
music-file = Musique
illu-file = Illustration
tip = Conseil
intro = Description
tags = Étiquettes
tag-exists = Étiquette en double.
illegal-input = Saisie non autorisée.
