# The profile scene's texts: its account buttons, toasts and failure contexts.

logout = Déconnexion
logged-out = Déconnecté.
delete = Supprimer le compte
delete-confirm =
    Après l'envoi de la demande de suppression, votre compte entrera dans une période de suppression en attente. À la fin de cette période, votre compte sera définitivement supprimé et vous ne pourrez plus vous connecter ni le récupérer. Pendant cette période, vous pouvez annuler la demande en vous connectant à votre compte.
    Voulez-vous vraiment continuer ?
delete-failed = Échec de la suppression du compte.
delete-req-sent = La demande de suppression du compte a été envoyée.
load-user-failed = Échec du chargement des informations de l'utilisateur.
edit-avatar-success = Avatar mis à jour.
edit-avatar-failed = Échec de la mise à jour de l'avatar.
uploading-avatar = Envoi de l'avatar...
load-record-failed = Échec du chargement des scores.
last-login = Dernière connexion : { $time }
badge-admin = Admin
badge-sponsor = Sponsor
name-copied = Nom copié.
zuvo-login-cancelled = Connexion Zuvo Games annulée.
zuvo-transfer = Migrer l'ancien compte
transfer-prompt = E-mail de l'ancien compte à migrer
transfer-requesting = Demande de migration...
transfer-email-sent = E-mail de confirmation envoyé. Cliquez sur le lien dans votre boîte de réception pour terminer la migration.
transfer-failed = Échec de la demande de migration.
web-login = Se connecter sur le web
web-login-failed = Impossible d'ouvrir la connexion web.
