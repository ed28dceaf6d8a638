# Texts of the results screen.

retry = ЗАНОВО
proceed = ДАЛЕЕ
detail = ПОДРОБНЕЕ
new-best = НОВЫЙ РЕКОРД
max-combo = МАКС. КОМБО
rks-delta = ИЗМЕНЕНИЕ RKS
accuracy = Точность
error = Погрешность
uploading = Загрузка результата…
uploaded = Результат загружен.
upload-failed = Не удалось загрузить.
upload-cancel = Отменить загрузку
upload-retry = Повторить загрузку
still-uploading = Результат загружается в таблицу лидеров…
ghost-warning = Лишние касания ×{ $count }
