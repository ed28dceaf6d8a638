# Texts of the resource-pack page.

label = RESSOURCENPAKET
default = Standard
load-failed = Ressourcenpakete konnten nicht geladen werden.
info = Info
info-content =
    Name: { $name }
    Ersteller: { $author }
    Beschreibung: { $desc }
export = Exportieren
cant-delete-builtin = Das eingebaute Ressourcenpaket kann nicht gelöscht werden.
deleted = Erfolgreich gelöscht.
