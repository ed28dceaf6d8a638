# The word filter
contains-banned-words = Votre saisie contient des mots interdits. Veuillez la vérifier et la soumettre à nouveau.
