# A página de configurações
label = CONFIGURAÇÕES
general = Geral
audio = Áudio
chart = Chart
debug = Depuração
about = Info
log-exporting = Exportando registros…
item-lang = Idioma
item-fullscreen = Tela cheia
item-vsync = VSync
item-vsync-sub = Aplicado após reiniciar
vsync-auto = Auto
item-resolution = Resolução da janela
item-resolution-sub = Modo janela; Auto = tamanho padrão
resolution-auto = Auto
item-high-dpi = Renderização em alto DPI
item-high-dpi-sub = Aplicado após reiniciar; mais nítido em telas HiDPI
item-monitor = Monitor
item-monitor-sub = Preferência salva; a tela cheia usa o monitor principal
item-monitor-primary = Principal
item-keep-awake = Manter a tela ligada durante o jogo
item-keep-awake-sub = Impede a suspensão e o protetor de tela durante o jogo
item-focus-assist = Configurações do Assistente de Foco
item-focus-assist-sub = O Windows oculta notificações em jogos de tela cheia; abre as configurações do sistema
item-focus-assist-btn = Abrir configurações
item-offline = Modo offline
item-offline-sub = Desativar todas as funções online.
item-offline-sub-zuvo = Pular charts e rankings online; as pontuações não são enviadas.
item-server-status = Status do servidor
item-server-status-sub = Abrir a página de status do servidor no navegador.
check-status = Abrir
item-mp = Multijogador
item-mp-sub = Ativar as funções de multijogador.
item-mp-addr = Servidor multijogador
item-mp-addr-sub = Conectar a um servidor multijogador próprio.
item-mp-addr-invalid = Endereço de servidor inválido.
item-prefer-reduced-motion = Reduzir movimento
item-prefer-reduced-motion-sub = Reduz animações e efeitos visuais
item-lowq = Modo de baixa resolução
item-lowq-sub = Reduz a qualidade da interface, melhorando o desempenho.
item-clear-cache = Limpar cache
item-cache-size-loading = Carregando…
item-cache-size = Tamanho do cache: { $size }
item-clear-cache-btn = Limpar
item-cache-cleared = Cache limpo
item-insecure = Conexão insegura
item-insecure-sub = Permite que aparelhos antigos usem as funções online.
item-enable-rilo = Ativar Rilo
item-enable-rilo-sub = Usar um gateway Rilo para uma rede mais estável.
item-rilo-gateway = Gateway Rilo
item-rilo-gateway-sub = Usar um endereço de gateway Rilo próprio.
item-rilo-gateway-invalid = Endereço de gateway inválido.
item-auto-update = Baixar atualizações automaticamente
item-auto-update-sub = Baixa e instala as atualizações sozinho; desligado, a página de download abre no navegador
item-discord = Discord Rich Presence
item-discord-sub = Mostra o chart atual no seu status do Discord (o app do Discord precisa estar aberto)
item-discord-id = ID do app do Discord
item-discord-id-sub = ID do aplicativo no portal de desenvolvedores do Discord
item-discord-id-unset = Não definido
item-discord-id-invalid = ID do app do Discord inválido (17-20 dígitos)
item-adjust = Ajuste automático de tempo
item-adjust-sub = Ajustar dinamicamente o offset do áudio e do chart.
item-music = Volume da música
item-sfx = Volume dos efeitos
item-bgm = Volume da música de fundo
item-cali = Ajustar offset
load-cali-failed = Falha ao carregar o áudio de calibração.
item-preferred-sample-rate = Taxa de amostragem preferida
preferred-sample-rate-default = Padrão do sistema
item-audio-mode = Modo de áudio
item-audio-mode-sub = Predefinição de latência; taxa/buffer definidos abaixo têm prioridade
audio-mode-default = Padrão
audio-mode-low-latency = Baixa latência
audio-mode-balanced = Equilibrado
audio-mode-high-quality = Alta qualidade
item-audio-buffer-size = Tamanho do buffer de áudio
item-audio-device = Dispositivo de saída
item-audio-device-sub = Preferência salva; a reprodução usa o dispositivo padrão do sistema
item-audio-device-system = Padrão do sistema
item-audio-stream = Fluxo de áudio (pedido · latência medida)
item-show-acc = Precisão em tempo real
item-ap-fc-indicator = Indicador AP/FC
item-ap-fc-indicator-sub = Usa a cor da linha para indicar o estado AP/FC.
item-show-avg-fps = Mostrar FPS médio
item-show-avg-fps-sub = Mostra o FPS médio na tela de resultados.
item-dc-pause = Toque duplo para pausar
item-dhint = Dica de simultaneidade
item-dhint-sub = Destaca as notas que devem ser tocadas ao mesmo tempo.
item-opt = Otimização de chart
item-opt-sub = Aumenta bastante o desempenho durante o jogo. (Se algo estranho acontecer, desative.)
item-use-keyboard = Usar teclado
item-use-keyboard-sub = Jogar com o teclado. As pontuações não podem ser enviadas quando ativado.
item-key-preset = Teclas do teclado
item-key-preset-sub = Quais teclas contam como toques no modo teclado
key-preset-any = Qualquer tecla
key-preset-4 = 4K (D F J K)
key-preset-6 = 6K (S D F J K L)
key-preset-8 = 8K (A S D F J K L ;)
item-ghost-warning = Aviso de ghosting
item-ghost-warning-sub = Avisa na tela de resultados sobre eventos de tecla sem vínculo/fantasmas
item-raw-input = Leitura direta do teclado (1 kHz)
item-raw-input-sub = Lê o teclado direto do servidor X a 1 kHz para menor latência
item-gamepad = Controle (evdev)
item-gamepad-sub = Controles de Xbox contam como teclas de toque; requer o modo teclado
item-speed = Velocidade
item-note-size = Tamanho das notas
item-chart-debug = Mostrar ID das linhas
item-chart-debug-sub = Mostra os IDs e a orientação das linhas.
item-touch-debug = Mostrar pontos de toque
item-touch-debug-sub = Mostra os pontos de toque do usuário.
item-export-logs = Exportar registros
item-export-logs-sub = Exporta os registros dos últimos sete dias como arquivo ZIP para feedback.
item-export-logs-button = Exportar
item-open-logs-folder = Pasta de registros
item-open-logs-folder-btn = Abrir
item-explorer-integration = Integração com o Explorer
item-explorer-integration-sub = Links tarvo:// e 'Importar no Tarvo' para arquivos .zip (por usuário)
item-explorer-register = Registrar
item-explorer-unregister = Cancelar registro
item-explorer-integration-failed = Falha ao atualizar a integração com o Explorer
log-export-failed = Falha ao exportar os registros
about-content =
    Tarvo v{ $version }

    Tarvo é um jogo de ritmo não comercial, feito pela comunidade e inspirado em Velkoni.

    Tarvo é um projeto não oficial mantido por jogadores. Não tem nenhuma relação de licença, parceria ou operação com a empresa que faz Velkoni nem com sua equipe oficial.

    Conta no BiliBili: { $bilibili }
    Guilda do QQ: { $qq }
    Servidor do Discord: { $discord }

    Recomendamos entrar na guilda do QQ ou no servidor do Discord para receber novidades e ajuda.

    Equipe (em ordem alfabética)
    Desenvolvimento
    { $development }

    Operações
    { $operations }

    Documentação
    { $documentation }

    Arte
    { $art }

    Música
    { $music }

    Áudio
    { $audio }

    Gestão da comunidade
    { $community }

    Localização
    { $localization }

    E muitos outros revisores de charts voluntários. A lista completa está em { $staff_url } .
