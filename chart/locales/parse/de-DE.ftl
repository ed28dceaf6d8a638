unknown-note-type = Unbekannter Notentyp: { $type }.
json-parse-failed = Chart-JSON konnte nicht gelesen werden.
judge-line-location = In Judge-Linie #{ $jlid }.

type-events-parse-failed = { $type }-Events konnten nicht gelesen werden.
incline-events-parse-failed = Neigungs-Events konnten nicht gelesen werden.
paint-events-parse-failed = Mal-Events konnten nicht gelesen werden.
text-events-parse-failed = Text-Events konnten nicht gelesen werden.
color-events-parse-failed = Farb-Events konnten nicht gelesen werden.
gif-events-parse-failed = GIF-Events konnten nicht gelesen werden.
illustration-load-failed = Illustration unter { $path } konnte nicht geladen werden.
gif-load-failed = GIF unter { $path } konnte nicht geladen werden.
judge-line-location-name = In Judge-Linie #{ $jlid } ({ $name }).
hitsound-missing = Hitsound `{ $name }` fehlt.

alpha-events-parse-failed = Alpha-Events konnten nicht gelesen werden.
rotate-events-parse-failed = Rotations-Events konnten nicht gelesen werden.
move-events-parse-failed = Bewegungs-Events konnten nicht gelesen werden.

unexpected-eol = Unerwartetes Zeilenende.
expected-f32 = f32 erwartet.
expected-usize = usize erwartet.
expected-tween = Tween erwartet.
no-notes-inserted = Der Chart scheint keine Noten zu enthalten.
unknown-command = Unbekannter Befehl: { $cmd }.
bp-error = BPM-Events (bp) müssen zusammenhängend am Anfang der Datei stehen.
expected-01 = 0 / 1 erwartet (echte Note / Fake-Note).
unexpected-extra = Unerwarteter zusätzlicher Inhalt: { $next }.
line-location = In Zeile #{ $lid }.

shader-load-failed = Shader konnte nicht aus { $path } geladen werden.
shader-not-found = Vordefinierter Shader { $shader } nicht gefunden.
effect-location = In Effekt #{ $id }.
video-load-failed = Video konnte nicht aus { $path } gelesen werden.
