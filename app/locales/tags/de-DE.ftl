# Texts of the tags dialog.

filter = Nach Tags filtern
edit = Tags bearbeiten
invalid-tag = Ungültige Tags.
wanted = Gewünschte Tags
unwanted = Unerwünschte Tags
cancel = Abbrechen
confirm = Bestätigen
filter-by-rating = Nach Bewertung filtern
regular = Normal
troll = Troll
plain = Schlicht
visual = Visuell
filter-me = Von mir hochgeladen
filter-unreviewed = Ungeprüft
filter-reviewed = Nur geprüft
filter-stabilize = Stabilisierungsantrag
