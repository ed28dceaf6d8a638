# The home page
play = Spielen
event = Event
respack = Ressourcenpaket
search = Suche
not-opened = Noch nicht verfügbar.
not-logged-in = Nicht angemeldet
failed-to-update = Benutzerinformationen konnten nicht abgerufen werden.
note-try-login-again = Bitte melde dich erneut an.
update = v{ $version } Update
update-desc = Datum: { $date }
    Beschreibung: { $desc }
update-ignore = Ignorieren
update-go = Ansehen
update-download-failed = Das Update konnte nicht heruntergeladen werden
update-install-failed = Das Update konnte nicht installiert werden
change-char = Charakter ändern (Web)
offline-unavailable = Offline nicht verfügbar.
startup-notes-title = Hinweis beim Start
data-moved-aside = Die Datendatei war nicht lesbar und wurde als { $name } beiseitegelegt; das Spiel startete mit Standardeinstellungen. Nichts wurde gelöscht.
charts-skipped = { $count } Chart-Ordner wurden nicht in die Bibliothek aufgenommen: { $folders }. Nichts wurde gelöscht.
collections-unreadable = { $count } Favoritensammlungen waren nicht lesbar und bleiben unverändert. Nichts wurde gelöscht.
