# The home page
play = Graj
event = Wydarzenie
respack = Paczka zasobów
search = Szukaj
not-opened = Jeszcze niedostępne.
not-logged-in = Niezalogowany
failed-to-update = Nie udało się pobrać informacji o użytkowniku.
note-try-login-again = Spróbuj zalogować się ponownie.
update = Aktualizacja v{ $version }
update-desc = Data: { $date }
    Opis: { $desc }
update-ignore = Ignoruj
update-go = Zobacz
update-download-failed = Nie udało się pobrać aktualizacji
update-install-failed = Nie udało się zainstalować aktualizacji
change-char = Zmień postać (Web)
offline-unavailable = Niedostępne w trybie offline.
startup-notes-title = Komunikat przy starcie
data-moved-aside = Pliku danych nie dało się odczytać; odłożono go jako { $name }, a gra uruchomiła się z ustawieniami domyślnymi. Nic nie zostało usunięte.
charts-skipped = Folderów z chartami nie dodanych do biblioteki: { $count }: { $folders }. Nic nie zostało usunięte.
collections-unreadable = Kolekcji ulubionych, których nie dało się odczytać: { $count }; pozostawiono je bez zmian. Nic nie zostało usunięte.
