# The login and registration dialog
login = Zaloguj
login-sub = Zaloguj się, aby korzystać z funkcji online Tarvo! (Charty, wydarzenia, gra wieloosobowa itp.)
back-login = Powrót do logowania
register = Zarejestruj
email = E-mail
username = Nazwa użytkownika
password = Hasło
forget-password = Nie pamiętasz hasła?
name-length-req = Nazwa użytkownika musi mieć od { $min } do { $max } znaków.
name-has-illegal-char = Nazwa użytkownika zawiera niedozwolone znaki.
pwd-length-req = Hasło musi mieć od { $min } do { $max } znaków.
illegal-email = Niedozwolony adres e-mail.
action-success = { $action ->
    [login] Zalogowano.
    [register] Rejestracja zakończona pomyślnie.
   *[other] _
}
action-failed = { $action ->
    [login] Nie udało się zalogować.
    [register] Nie udało się zarejestrować.
   *[other] _
}
email-sent = Sprawdź skrzynkę odbiorczą – czeka tam e-mail aktywacyjny od Tarvo.
pending-delete-title = Oczekujące żądanie usunięcia
pending-delete-message = Twoje konto ma oczekujące żądanie usunięcia. Kontynuować logowanie, aby je anulować?
