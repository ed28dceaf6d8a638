# Texts of the chart grid's card menu.

select = Sélectionner
move-to-first = Placer en premier
move-to-last = Placer en dernier
move-before = Placer avant…
move-after = Placer après…
choose-target = Veuillez choisir une cible
