# Texts of the chart library.

multi-export-title = Выберите место экспорта
exported = Экспортировано

label = БИБЛИОТЕКА
local = Локальные
popular = Популярные
multi-select-all = Выбрать все
multi-select-invert = Инвертировать выбор
multi-select-status = Выбрано: { $count }
order-by = Сортировка: { $order }
order-desc = По убыванию
order-asc = По возрастанию
multi-export = Экспорт
multi-create-fav = Создать избранное
multi-manage-fav = Управлять избранным
multi-delete = Удалить
multi-exporting = Экспорт ({ $current } / { $total })
page = Страница: { $current } / { $total }
prev-page = Назад
next-page = Далее
offline-mode = В автономном режиме все онлайн-функции отключены (настройки).
must-login = Войдите, чтобы смотреть онлайн-чарты.
failed-to-load-online = Не удалось загрузить онлайн-чарты.
multi-deleted = Удалено
multi-delete-confirm = Удалить чарты ({ $count })? Это действие нельзя отменить.
order-updated = Порядок обновлён
order-update-failed-sort = Порядок можно менять только при сортировке по умолчанию.
fav-created = Избранное создано
multi-added-to-fav = Добавлено в избранное
multi-removed-from-fav = Удалено из избранного
fav-synced = Избранное синхронизировано
fav-sync-failed = Не удалось синхронизировать избранное.
multi-export-no-file = Перед экспортом скачайте все чарты. Не хватает: { $charts }
name-empty = Имя не может быть пустым
sync-to-cloud = Синхронизировать с облаком
sync-outdated = С последней синхронизации данные в облаке изменены на других устройствах. Всё равно синхронизировать? (Данные в облаке будут перезаписаны)
