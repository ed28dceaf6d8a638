# The login and registration dialog
login = Вход
login-sub = Войдите, чтобы пользоваться онлайн-функциями Tarvo! (Чарты, события, мультиплеер и т. д.)
back-login = Назад ко входу
register = Регистрация
email = Эл. почта
username = Имя пользователя
password = Пароль
forget-password = Забыли пароль?
name-length-req = Длина имени пользователя должна быть от { $min } до { $max } символов.
name-has-illegal-char = Имя пользователя содержит недопустимые символы.
pwd-length-req = Длина пароля должна быть от { $min } до { $max } символов.
illegal-email = Недопустимый адрес эл. почты.
action-success = { $action ->
    [login] Вход выполнен.
    [register] Регистрация прошла успешно.
   *[other] _
}
action-failed = { $action ->
    [login] Не удалось войти.
    [register] Не удалось зарегистрироваться.
   *[other] _
}
email-sent = Проверьте почту: Tarvo отправил вам письмо для активации.
pending-delete-title = Ожидается удаление аккаунта
pending-delete-message = Для вашего аккаунта подан запрос на удаление. Продолжить вход и отменить его?
