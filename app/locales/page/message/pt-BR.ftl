# The messages page
label = MENSAGENS
load-msg-fail = Falha ao carregar as mensagens.
no-msg = Nada por aqui ainda.
subtitle = { $author } em { $time }
