# The login and registration dialog
login = Connexion
login-sub = Connectez-vous pour accéder aux fonctions en ligne de Tarvo ! (Charts, événements, multijoueur, etc.)
back-login = Retour à la connexion
register = S'inscrire
email = E-mail
username = Nom d'utilisateur
password = Mot de passe
forget-password = Mot de passe oublié ?
name-length-req = Le nom d'utilisateur doit comporter entre { $min } et { $max } caractères.
name-has-illegal-char = Le nom d'utilisateur contient des caractères non autorisés.
pwd-length-req = Le mot de passe doit comporter entre { $min } et { $max } caractères.
illegal-email = Adresse e-mail non autorisée.
action-success = { $action ->
    [login] Connecté.
    [register] Inscription réussie.
   *[other] _
}
action-failed = { $action ->
    [login] Échec de la connexion.
    [register] Échec de l'inscription.
   *[other] _
}
email-sent = Consultez votre boîte de réception : un e-mail d'activation de Tarvo vous attend.
pending-delete-title = Demande de suppression en attente
pending-delete-message = Votre compte fait l'objet d'une demande de suppression. Continuer la connexion pour l'annuler ?
