# The word filter
contains-banned-words = Deine Eingabe enthält verbotene Wörter. Bitte überprüfe sie und sende sie erneut.
