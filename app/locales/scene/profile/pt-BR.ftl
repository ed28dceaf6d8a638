# The profile scene's texts: its account buttons, toasts and failure contexts.

logout = Sair
logged-out = Sessão encerrada.
delete = Excluir conta
delete-confirm =
    Após enviar o pedido de exclusão, sua conta entrará em um período de exclusão pendente. Ao fim desse período, sua conta será excluída permanentemente e você não poderá mais entrar nem recuperá-la. Durante o período pendente, você pode cancelar o pedido entrando na sua conta.
    Tem certeza de que deseja continuar?
delete-failed = Falha ao excluir a conta.
delete-req-sent = O pedido de exclusão da conta foi enviado.
load-user-failed = Falha ao obter as informações do usuário.
edit-avatar-success = Avatar atualizado.
edit-avatar-failed = Falha ao atualizar o avatar.
uploading-avatar = Enviando avatar...
load-record-failed = Falha ao carregar os registros.
last-login = Último login: { $time }
badge-admin = Admin
badge-sponsor = Apoiador
name-copied = Nome copiado.
zuvo-login-cancelled = Login do Zuvo Games cancelado.
zuvo-transfer = Migrar conta antiga
transfer-prompt = E-mail da conta antiga a migrar
transfer-requesting = Solicitando migração...
transfer-email-sent = E-mail de confirmação enviado. Clique no link da sua caixa de entrada para concluir a migração.
transfer-failed = Falha ao solicitar a migração.
web-login = Entrar na web
web-login-failed = Falha ao abrir o login na web.
