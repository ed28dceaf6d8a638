# The home page
play = Jogar
event = Evento
respack = Pacote de recursos
search = Buscar
not-opened = Ainda não disponível.
not-logged-in = Não conectado
failed-to-update = Falha ao obter as informações do usuário.
note-try-login-again = Tente entrar novamente.
update = Atualização v{ $version }
update-desc = Data: { $date }
    Descrição: { $desc }
update-ignore = Ignorar
update-go = Ver
update-download-failed = Falha ao baixar a atualização
update-install-failed = Falha ao instalar a atualização
change-char = Trocar personagem (Web)
offline-unavailable = Indisponível offline.
startup-notes-title = Aviso de inicialização
data-moved-aside = O arquivo de dados não pôde ser lido e foi guardado como { $name }; o jogo iniciou com as configurações padrão. Nada foi apagado.
charts-skipped = { $count } pastas de charts não foram adicionadas à biblioteca: { $folders }. Nada foi apagado.
collections-unreadable = { $count } coleções de favoritos não puderam ser lidas e foram mantidas como estão. Nada foi apagado.
