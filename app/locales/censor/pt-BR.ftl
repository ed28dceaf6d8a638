# The word filter
contains-banned-words = Seu texto contém palavras proibidas. Verifique e envie novamente.
