# Texts of the play screen: the offset overlay, the speed label, the early end and the
# exercise range.

to = à
adjust-offset = Ajuster le décalage
offset-cancel = Annuler
offset-reset = Réinitialiser
offset-save = Enregistrer
speed = Multiplicateur de vitesse
ex-time-out-of-range = Assurez-vous que le temps est dans les limites.
ex-invalid-format = Format invalide.
ex-time-set = Temps modifié.
