# Texts of the chart library.

multi-export-title = Select export location
exported = Exported

label = LIBRARY
local = Local
popular = Popular
multi-select-all = Select All
multi-select-invert = Invert Selection
multi-select-status = { $count } selected
order-by = Order by: { $order }
order-desc = Descending
order-asc = Ascending
multi-export = Export
multi-create-fav = Create Favorites
multi-manage-fav = Manage Favorites
multi-delete = Delete
multi-exporting = Exporting ({ $current } / { $total })
page = Page: { $current } / { $total }
prev-page = Previous
next-page = Next
offline-mode = All online functionality is disabled due to Offline Mode (settings).
must-login = Please login to view online charts.
failed-to-load-online = Failed to load online charts.
multi-deleted = Deleted
multi-delete-confirm = Are you sure you want to delete { $count } charts? This action cannot be undone.
order-updated = Order updated
order-update-failed-sort = Order can only be updated in default sorting mode.
fav-created = Favorites created
multi-added-to-fav = Added to favorites
multi-removed-from-fav = Removed from favorites
fav-synced = Favorites synced
fav-sync-failed = Failed to sync favorites.
multi-export-no-file = Please download all charts before exporting. Missing: { $charts }
name-empty = Name cannot be empty
sync-to-cloud = Sync to cloud
sync-outdated = Cloud data is updated by other devices since last sync, sync anyway? (Overwrite cloud data)
