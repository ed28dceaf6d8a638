# Texts of the engine's UI toolkit.

input = Saisie
input-msg = Veuillez saisir du texte.
input-hint = Saisir du texte.
cancel = Annuler
confirm = Confirmer
read-file-failed = Impossible de lire le fichier.
pasted = Collé depuis le presse-papiers.
audio-backend-init-failed = Impossible d'initialiser l'audio, le jeu continue sans son.
