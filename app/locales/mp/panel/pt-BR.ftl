# The multiplayer panel

multiplayer = Multijogador
connect = Conectar
connect-must-login = Você precisa entrar para usar o multijogador.
connect-success = Conectado com sucesso.
connect-failed = Falha ao conectar.
connect-authenticate-failed = Falha na autorização.
reconnect = Reconectando…
create-room = Criar sala
create-room-success = Sala criada.
create-room-failed = Falha ao criar a sala.
create-invalid-id = Um ID de sala tem no máximo 20 caracteres e só contém A-Z, a-z, 0-9, - e _.
join-room = Entrar na sala
join-room-invalid-id = ID de sala inválido.
join-room-failed = Falha ao entrar na sala.
leave-room = Sair da sala
leave-room-failed = Falha ao sair da sala.
disconnect = Desconectar
request-start = Iniciar jogo
request-start-no-chart = Escolha primeiro um chart online.
request-start-failed = Falha ao iniciar.
user-list = Jogadores
lock-room = { $current ->
    [true] Destrancar sala
   *[false] Trancar sala
}
cycle-room = { $current ->
    [true] Modo ciclo
   *[false] Modo normal
}
ready = Pronto
ready-failed = Falha ao ficar pronto.
cancel-ready = Cancelar
room-id = ID da sala: { $id }
download-failed = Falha ao baixar o chart.
lock-room-failed = Falha ao trancar a sala.
cycle-room-failed = Falha ao mudar o modo da sala.
chat-placeholder = Digite uma mensagem...
chat-send = Enviar
chat-empty = A mensagem está vazia.
chat-sent = Enviada
chat-send-failed = Falha ao enviar a mensagem.
select-chart-host-only = Só o anfitrião pode escolher charts.
select-chart-local = Você só pode escolher charts online.
select-chart-failed = Falha ao escolher o chart.
select-chart-not-now = Você não pode escolher um chart agora.
msg-create-room = `{ $user }` criou a sala.
msg-join-room = `{ $user }` entrou na sala.
msg-leave-room = `{ $user }` saiu da sala.
msg-new-host = `{ $user }` é o novo anfitrião.
msg-select-chart = O anfitrião `{ $user }` escolheu o chart `{ $chart }` (#{ $id }).
msg-game-start = O anfitrião `{ $user }` iniciou o jogo.
msg-ready = `{ $user }` está pronto.
msg-cancel-ready = `{ $user }` deixou de estar pronto.
msg-cancel-game = `{ $user }` cancelou o jogo.
msg-start-playing = O jogo começou.
msg-played = `{ $user }` terminou de jogar: { $score } ({ $accuracy }){ $full-combo ->
    [true] , full combo.
   *[false] .
}
msg-game-end = O jogo terminou.
msg-abort = `{ $user }` abandonou o jogo.
msg-room-lock = { $lock ->
    [true] Sala trancada.
   *[false] Sala destrancada.
}
msg-room-cycle = { $cycle ->
    [true] Modo da sala mudou para ciclo.
   *[false] Modo da sala mudou para normal.
}
