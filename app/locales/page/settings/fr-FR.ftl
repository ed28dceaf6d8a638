# La page des paramètres
label = PARAMÈTRES
general = Général
audio = Audio
chart = Chart
debug = Débogage
about = Infos
log-exporting = Export des journaux…
item-lang = Langue
item-fullscreen = Plein écran
item-vsync = VSync
item-vsync-sub = Appliqué après redémarrage
vsync-auto = Auto
item-resolution = Résolution de la fenêtre
item-resolution-sub = Mode fenêtré ; Auto = taille par défaut
resolution-auto = Auto
item-high-dpi = Rendu haute densité
item-high-dpi-sub = Appliqué après redémarrage ; plus net sur les écrans HiDPI
item-monitor = Écran
item-monitor-sub = Préférence enregistrée ; le plein écran utilise l'écran principal
item-monitor-primary = Principal
item-keep-awake = Garder l'écran allumé en jeu
item-keep-awake-sub = Empêche la veille et l'économiseur d'écran pendant le jeu
item-focus-assist = Paramètres de l'assistant de concentration
item-focus-assist-sub = Windows masque les notifications dans les jeux en plein écran ; ouvre les paramètres système
item-focus-assist-btn = Ouvrir les paramètres
item-offline = Mode hors ligne
item-offline-sub = Désactiver toutes les fonctions en ligne.
item-offline-sub-zuvo = Ignorer les charts et classements en ligne ; les scores ne sont pas envoyés.
item-server-status = État du serveur
item-server-status-sub = Ouvrir la page d'état du serveur dans le navigateur.
check-status = Ouvrir
item-mp = Multijoueur
item-mp-sub = Activer les fonctions multijoueur.
item-mp-addr = Serveur multijoueur
item-mp-addr-sub = Se connecter à un serveur multijoueur personnalisé.
item-mp-addr-invalid = Adresse de serveur invalide.
item-prefer-reduced-motion = Réduire les animations
item-prefer-reduced-motion-sub = Moins d'animations et d'effets visuels
item-lowq = Mode basse résolution
item-lowq-sub = Baisser la qualité de l'interface pour de meilleures performances.
item-clear-cache = Vider le cache
item-cache-size-loading = Chargement…
item-cache-size = Taille du cache : { $size }
item-clear-cache-btn = Vider
item-cache-cleared = Cache vidé
item-insecure = Connexion non sécurisée
item-insecure-sub = Permettre aux anciens appareils d'utiliser les fonctions en ligne.
item-enable-rilo = Activer Rilo
item-enable-rilo-sub = Utiliser une passerelle Rilo pour une connexion plus stable.
item-rilo-gateway = Passerelle Rilo
item-rilo-gateway-sub = Utiliser une adresse de passerelle Rilo personnalisée.
item-rilo-gateway-invalid = Adresse de passerelle invalide.
item-auto-update = Télécharger les mises à jour automatiquement
item-auto-update-sub = Télécharge et installe les mises à jour ; désactivé, la page de téléchargement s'ouvre dans le navigateur
item-discord = Discord Rich Presence
item-discord-sub = Affiche le chart en cours dans ton statut Discord (l'application Discord doit être lancée)
item-discord-id = ID d'application Discord
item-discord-id-sub = ID d'application du portail développeur Discord
item-discord-id-unset = Non défini
item-discord-id-invalid = ID d'application Discord invalide (17 à 20 chiffres)
item-adjust = Ajustement automatique du temps
item-adjust-sub = Ajuster dynamiquement le décalage entre l'audio et le chart.
item-music = Volume de la musique
item-sfx = Volume des effets
item-bgm = Volume de la musique de fond
item-cali = Régler le décalage
load-cali-failed = Impossible de charger l'audio de calibrage.
item-preferred-sample-rate = Fréquence d'échantillonnage préférée
preferred-sample-rate-default = Par défaut du système
item-audio-mode = Mode audio
item-audio-mode-sub = Préréglage de latence ; la fréquence et le tampon ci-dessous l'emportent
audio-mode-default = Par défaut
audio-mode-low-latency = Faible latence
audio-mode-balanced = Équilibré
audio-mode-high-quality = Haute qualité
item-audio-buffer-size = Taille du tampon audio
item-audio-device = Périphérique de sortie
item-audio-device-sub = Préférence enregistrée ; la lecture utilise le périphérique par défaut du système
item-audio-device-system = Par défaut du système
item-audio-stream = Flux audio (demandé · latence mesurée)
item-show-acc = Précision en temps réel
item-ap-fc-indicator = Indicateur AP/FC
item-ap-fc-indicator-sub = La couleur de la ligne indique l'état AP/FC.
item-show-avg-fps = Afficher les FPS moyens
item-show-avg-fps-sub = Afficher les FPS moyens sur l'écran des résultats.
item-dc-pause = Double appui pour mettre en pause
item-dhint = Indice de simultanéité
item-dhint-sub = Mettre en évidence les notes à frapper en même temps.
item-opt = Optimisation du chart
item-opt-sub = Améliore nettement les performances en jeu. (En cas de comportement inattendu, désactive-la.)
item-use-keyboard = Utiliser le clavier
item-use-keyboard-sub = Jouer au clavier. Les scores ne peuvent pas être envoyés dans ce cas.
item-key-preset = Touches du clavier
item-key-preset-sub = Quelles touches comptent comme frappes en mode clavier
key-preset-any = N'importe quelle touche
key-preset-4 = 4K (D F J K)
key-preset-6 = 6K (S D F J K L)
key-preset-8 = 8K (A S D F J K L ;)
item-ghost-warning = Avertissement de ghosting
item-ghost-warning-sub = Signaler sur l'écran des résultats les événements de touches non liés ou fantômes
item-raw-input = Lecture directe du clavier (1 kHz)
item-raw-input-sub = Lit le clavier directement depuis le serveur X à 1 kHz pour une latence plus faible
item-gamepad = Manette (evdev)
item-gamepad-sub = Les manettes Xbox comptent comme touches de frappe ; nécessite le mode clavier
item-speed = Vitesse
item-note-size = Taille des notes
item-chart-debug = Afficher l'ID des lignes
item-chart-debug-sub = Afficher les ID et l'orientation des lignes.
item-touch-debug = Afficher les points de contact
item-touch-debug-sub = Afficher les points de contact de l'utilisateur.
item-export-logs = Exporter les journaux
item-export-logs-sub = Exporter les journaux des sept derniers jours en archive ZIP pour un retour.
item-export-logs-button = Exporter
item-open-logs-folder = Dossier des journaux
item-open-logs-folder-btn = Ouvrir
item-explorer-integration = Intégration à l'explorateur
item-explorer-integration-sub = Liens tarvo:// et « Importer dans Tarvo » pour les fichiers .zip (par utilisateur)
item-explorer-register = Enregistrer
item-explorer-unregister = Désenregistrer
item-explorer-integration-failed = Impossible de modifier l'intégration à l'explorateur
log-export-failed = Impossible d'exporter les journaux
about-content =
    Tarvo v{ $version }

    Tarvo est un jeu de rythme non commercial porté par sa communauté, inspiré de Velkoni.

    Tarvo est un projet non officiel mené par des joueurs. Il n'a aucun lien de licence, de partenariat ou d'exploitation avec l'entreprise qui fait Velkoni ni avec son équipe officielle.

    Compte BiliBili : { $bilibili }
    Guilde QQ : { $qq }
    Serveur Discord : { $discord }

    Nous te conseillons de rejoindre la guilde QQ ou le serveur Discord pour suivre les nouveautés et obtenir de l'aide.

    Équipe (par ordre alphabétique)
    Développement
    { $development }

    Exploitation
    { $operations }

    Documentation
    { $documentation }

    Graphismes
    { $art }

    Musique
    { $music }

    Audio
    { $audio }

    Gestion de la communauté
    { $community }

    Localisation
    { $localization }

    Et bien d'autres vérificateurs de charts bénévoles. La liste complète se trouve sur { $staff_url } .
