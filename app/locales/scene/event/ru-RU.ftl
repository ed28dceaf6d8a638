# The event scene's texts, shared with the events page: labels, hints and failure contexts.

label = СОБЫТИЯ
load-list-failed = Не удалось загрузить события.
load-failed = Не удалось загрузить событие.
load-status-failed = Не удалось загрузить статус события.
load-ldb-failed = Не удалось загрузить таблицу лидеров события.
join-failed = Не удалось присоединиться к событию.
scroll-down-for-more = Прокрутите вниз, чтобы узнать больше...
btn-join = Участвовать
btn-not-started = Не началось
btn-ongoing = Идёт
btn-ended = Завершено
ldb = Таблица лидеров
