# The login and registration dialog
login = Anmelden
login-sub = Melde dich an, um die Online-Funktionen von Tarvo zu nutzen! (Charts, Events, Mehrspieler usw.)
back-login = Zurück zur Anmeldung
register = Registrieren
email = E-Mail
username = Benutzername
password = Passwort
forget-password = Passwort vergessen?
name-length-req = Der Benutzername muss zwischen { $min } und { $max } Zeichen lang sein.
name-has-illegal-char = Der Benutzername enthält unzulässige Zeichen.
pwd-length-req = Das Passwort muss zwischen { $min } und { $max } Zeichen lang sein.
illegal-email = Unzulässige E-Mail-Adresse.
action-success = { $action ->
    [login] Angemeldet.
    [register] Erfolgreich registriert.
   *[other] _
}
action-failed = { $action ->
    [login] Anmeldung fehlgeschlagen.
    [register] Registrierung fehlgeschlagen.
   *[other] _
}
email-sent = Bitte prüfe dein Postfach auf eine Aktivierungs-E-Mail von Tarvo.
pending-delete-title = Löschantrag ausstehend
pending-delete-message = Für dein Konto liegt ein Löschantrag vor. Mit der Anmeldung fortfahren und ihn zurückziehen?
