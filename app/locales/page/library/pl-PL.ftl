# Texts of the chart library.

multi-export-title = Wybierz miejsce eksportu
exported = Wyeksportowano

label = BIBLIOTEKA
local = Lokalne
popular = Popularne
multi-select-all = Zaznacz wszystko
multi-select-invert = Odwróć zaznaczenie
multi-select-status = Zaznaczono: { $count }
order-by = Sortuj według: { $order }
order-desc = Malejąco
order-asc = Rosnąco
multi-export = Eksportuj
multi-create-fav = Utwórz ulubione
multi-manage-fav = Zarządzaj ulubionymi
multi-delete = Usuń
multi-exporting = Eksportowanie ({ $current } / { $total })
page = Strona: { $current } / { $total }
prev-page = Poprzednia
next-page = Następna
offline-mode = W trybie offline wszystkie funkcje online są wyłączone (ustawienia).
must-login = Zaloguj się, aby zobaczyć charty online.
failed-to-load-online = Nie udało się wczytać chartów online.
multi-deleted = Usunięto
multi-delete-confirm = Czy na pewno usunąć charty ({ $count })? Tej operacji nie można cofnąć.
order-updated = Zaktualizowano kolejność
order-update-failed-sort = Kolejność można zmienić tylko przy domyślnym sortowaniu.
fav-created = Utworzono ulubione
multi-added-to-fav = Dodano do ulubionych
multi-removed-from-fav = Usunięto z ulubionych
fav-synced = Zsynchronizowano ulubione
fav-sync-failed = Nie udało się zsynchronizować ulubionych.
multi-export-no-file = Przed eksportem pobierz wszystkie charty. Brakuje: { $charts }
name-empty = Nazwa nie może być pusta
sync-to-cloud = Synchronizuj z chmurą
sync-outdated = Dane w chmurze zmieniono na innych urządzeniach od ostatniej synchronizacji. Mimo to zsynchronizować? (Nadpisze dane w chmurze)
