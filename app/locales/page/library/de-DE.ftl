# Texts of the chart library.

multi-export-title = Exportziel wählen
exported = Exportiert

label = BIBLIOTHEK
local = Lokal
popular = Beliebt
multi-select-all = Alle auswählen
multi-select-invert = Auswahl umkehren
multi-select-status = { $count } ausgewählt
order-by = Sortieren nach: { $order }
order-desc = Absteigend
order-asc = Aufsteigend
multi-export = Exportieren
multi-create-fav = Favoriten erstellen
multi-manage-fav = Favoriten verwalten
multi-delete = Löschen
multi-exporting = Exportiere ({ $current } / { $total })
page = Seite: { $current } / { $total }
prev-page = Zurück
next-page = Weiter
offline-mode = Alle Online-Funktionen sind im Offline-Modus deaktiviert (Einstellungen).
must-login = Bitte melde dich an, um Online-Charts zu sehen.
failed-to-load-online = Online-Charts konnten nicht geladen werden.
multi-deleted = Gelöscht
multi-delete-confirm = Willst du wirklich { $count } Charts löschen? Das kann nicht rückgängig gemacht werden.
order-updated = Reihenfolge aktualisiert
order-update-failed-sort = Die Reihenfolge lässt sich nur in der Standardsortierung ändern.
fav-created = Favoriten erstellt
multi-added-to-fav = Zu Favoriten hinzugefügt
multi-removed-from-fav = Aus Favoriten entfernt
fav-synced = Favoriten synchronisiert
fav-sync-failed = Favoriten konnten nicht synchronisiert werden.
multi-export-no-file = Bitte lade vor dem Export alle Charts herunter. Es fehlen: { $charts }
name-empty = Der Name darf nicht leer sein
sync-to-cloud = In die Cloud synchronisieren
sync-outdated = Die Cloud-Daten wurden seit der letzten Synchronisierung von anderen Geräten geändert. Trotzdem synchronisieren? (Cloud-Daten überschreiben)
