# Texts of the resource-pack page.

label = RESPACK
default = Default
load-failed = Failed to load respacks.
info = Info
info-content =
    Name: { $name }
    Creator: { $author }
    Description: { $desc }
export = Export
cant-delete-builtin = The built-in respack can't be deleted.
deleted = Successfully deleted.
