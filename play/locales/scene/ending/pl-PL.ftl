# Texts of the results screen.

uploading = Wysyłanie wyniku…
uploaded = Wynik wysłany.
upload-failed = Nie udało się wysłać.
upload-cancel = Anuluj wysyłanie
upload-retry = Ponów wysyłanie
still-uploading = Wysyłanie wyniku do rankingu…
