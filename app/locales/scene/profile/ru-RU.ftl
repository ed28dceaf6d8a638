# The profile scene's texts: its account buttons, toasts and failure contexts.

logout = Выйти
logged-out = Вы вышли.
delete = Удалить аккаунт
delete-confirm =
    После отправки запроса на удаление аккаунт перейдёт в период ожидания удаления. По его окончании аккаунт будет удалён навсегда, и вы больше не сможете войти в него или восстановить его. В период ожидания вы можете отменить запрос, войдя в аккаунт.
    Вы уверены, что хотите продолжить?
delete-failed = Не удалось удалить аккаунт.
delete-req-sent = Запрос на удаление аккаунта отправлен.
load-user-failed = Не удалось получить данные пользователя.
edit-avatar-success = Аватар обновлён.
edit-avatar-failed = Не удалось обновить аватар.
uploading-avatar = Загрузка аватара...
load-record-failed = Не удалось загрузить записи.
last-login = Последний вход: { $time }
badge-admin = Администратор
badge-sponsor = Спонсор
name-copied = Имя скопировано.
zuvo-login-cancelled = Вход через Zuvo Games отменён.
zuvo-transfer = Перенести старый аккаунт
transfer-prompt = Почта старого аккаунта для переноса
transfer-requesting = Запрос переноса...
transfer-email-sent = Письмо с подтверждением отправлено. Перейдите по ссылке в письме, чтобы завершить перенос.
transfer-failed = Не удалось запросить перенос.
web-login = Войти в веб-версии
web-login-failed = Не удалось открыть вход в веб-версии.
