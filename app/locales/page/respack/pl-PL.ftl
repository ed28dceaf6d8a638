# Texts of the resource-pack page.

label = PACZKA ZASOBÓW
default = Domyślna
load-failed = Nie udało się wczytać paczek zasobów.
info = Informacje
info-content =
    Nazwa: { $name }
    Twórca: { $author }
    Opis: { $desc }
export = Eksportuj
cant-delete-builtin = Wbudowanej paczki zasobów nie można usunąć.
deleted = Usunięto pomyślnie.
