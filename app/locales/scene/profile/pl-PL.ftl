# The profile scene's texts: its account buttons, toasts and failure contexts.

logout = Wyloguj
logged-out = Wylogowano.
delete = Usuń konto
delete-confirm =
    Po wysłaniu prośby o usunięcie konto wejdzie w okres oczekiwania na usunięcie. Po jego zakończeniu konto zostanie trwale usunięte i nie będzie można się już zalogować ani go odzyskać. W okresie oczekiwania możesz anulować prośbę, logując się na swoje konto.
    Czy na pewno chcesz kontynuować?
delete-failed = Nie udało się usunąć konta.
delete-req-sent = Prośba o usunięcie konta została wysłana.
load-user-failed = Nie udało się pobrać danych użytkownika.
edit-avatar-success = Awatar zaktualizowany.
edit-avatar-failed = Nie udało się zaktualizować awatara.
uploading-avatar = Wysyłanie awatara...
load-record-failed = Nie udało się wczytać wyników.
last-login = Ostatnie logowanie: { $time }
badge-admin = Administrator
badge-sponsor = Sponsor
name-copied = Skopiowano nazwę.
zuvo-login-cancelled = Logowanie Zuvo Games anulowane.
zuvo-transfer = Przenieś stare konto
transfer-prompt = E-mail starego konta do przeniesienia
transfer-requesting = Wysyłanie prośby o przeniesienie...
transfer-email-sent = Wysłano e-mail potwierdzający. Kliknij link w skrzynce odbiorczej, aby dokończyć przenoszenie.
transfer-failed = Nie udało się poprosić o przeniesienie.
web-login = Zaloguj się w sieci
web-login-failed = Nie udało się otworzyć logowania w sieci.
