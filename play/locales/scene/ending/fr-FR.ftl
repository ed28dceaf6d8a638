# Texts of the results screen.

retry = RÉESSAYER
proceed = CONTINUER
new-best = NOUVEAU RECORD
max-combo = COMBO MAX
rks-delta = VARIATION RKS
accuracy = Précision
error = Écart
uploading = Envoi du score…
uploaded = Score envoyé.
upload-failed = Échec de l'envoi.
upload-cancel = Annuler l'envoi
upload-retry = Réessayer l'envoi
still-uploading = Envoi du score au classement…
