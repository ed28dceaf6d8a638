# The profile scene's texts: its account buttons, toasts and failure contexts.

logout = Abmelden
logged-out = Abgemeldet.
delete = Konto löschen
delete-confirm =
    Nach dem Absenden des Löschantrags tritt dein Konto in eine Wartezeit vor der Löschung ein. Nach Ablauf dieser Zeit wird dein Konto endgültig gelöscht, und du kannst dich nicht mehr anmelden oder es wiederherstellen. Während der Wartezeit kannst du den Löschantrag zurückziehen, indem du dich anmeldest.
    Möchtest du wirklich fortfahren?
delete-failed = Konto konnte nicht gelöscht werden.
delete-req-sent = Der Antrag auf Kontolöschung wurde gesendet.
load-user-failed = Benutzerdaten konnten nicht geladen werden.
edit-avatar-success = Avatar aktualisiert.
edit-avatar-failed = Avatar konnte nicht aktualisiert werden.
uploading-avatar = Avatar wird hochgeladen...
load-record-failed = Spielstände konnten nicht geladen werden.
last-login = Letzte Anmeldung: { $time }
badge-admin = Admin
badge-sponsor = Unterstützer
name-copied = Name kopiert.
zuvo-login-cancelled = Anmeldung bei Zuvo Games abgebrochen.
zuvo-transfer = Altes Konto übertragen
transfer-prompt = E-Mail des alten Kontos, das übertragen werden soll
transfer-requesting = Übertragung wird angefordert...
transfer-email-sent = Bestätigungs-E-Mail gesendet. Klicke auf den Link in deinem Posteingang, um die Übertragung abzuschließen.
transfer-failed = Übertragung konnte nicht angefordert werden.
web-login = Im Web anmelden
web-login-failed = Web-Anmeldung konnte nicht geöffnet werden.
