# The word filter
contains-banned-words = Wprowadzony tekst zawiera zakazane słowa. Sprawdź go i wyślij ponownie.
