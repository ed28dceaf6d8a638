# Texts of the resource-pack page.

label = PACK DE RESSOURCES
default = Par défaut
load-failed = Impossible de charger les packs de ressources.
info = Infos
info-content =
    Nom : { $name }
    Créateur : { $author }
    Description : { $desc }
export = Exporter
cant-delete-builtin = Le pack de ressources intégré ne peut pas être supprimé.
deleted = Supprimé avec succès.
