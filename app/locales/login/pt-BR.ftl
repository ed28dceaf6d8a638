# The login and registration dialog
login = Entrar
login-sub = Entre para acessar os recursos online do Tarvo! (Charts, eventos, multijogador etc.)
back-login = Voltar ao login
register = Cadastrar
email = E-mail
username = Nome de usuário
password = Senha
forget-password = Esqueceu a senha?
name-length-req = O nome de usuário deve ter entre { $min } e { $max } caracteres.
name-has-illegal-char = O nome de usuário contém caracteres não permitidos.
pwd-length-req = A senha deve ter entre { $min } e { $max } caracteres.
illegal-email = E-mail não permitido.
action-success = { $action ->
    [login] Sessão iniciada.
    [register] Cadastro realizado com sucesso.
   *[other] _
}
action-failed = { $action ->
    [login] Falha ao entrar.
    [register] Falha ao cadastrar.
   *[other] _
}
email-sent = Verifique sua caixa de entrada: enviamos um e-mail de ativação do Tarvo.
pending-delete-title = Solicitação de exclusão pendente
pending-delete-message = Sua conta tem uma solicitação de exclusão pendente. Continuar entrando para cancelá-la?
