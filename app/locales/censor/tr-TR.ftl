# The word filter
contains-banned-words = Girdiğiniz metin yasaklı kelimeler içeriyor. Lütfen kontrol edip tekrar gönderin.
