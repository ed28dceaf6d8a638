unknown-note-type = Nieznany typ nuty: { $type }.
json-parse-failed = Nie udało się odczytać JSON-a chartu.
judge-line-location = W linii oceny nr { $jlid }.

type-events-parse-failed = Nie udało się odczytać zdarzeń { $type }.
incline-events-parse-failed = Nie udało się odczytać zdarzeń nachylenia.
paint-events-parse-failed = Nie udało się odczytać zdarzeń malowania.
text-events-parse-failed = Nie udało się odczytać zdarzeń tekstu.
color-events-parse-failed = Nie udało się odczytać zdarzeń koloru.
gif-events-parse-failed = Nie udało się odczytać zdarzeń GIF.
illustration-load-failed = Nie udało się wczytać ilustracji z { $path }.
gif-load-failed = Nie udało się wczytać GIF-a z { $path }.
judge-line-location-name = W linii oceny nr { $jlid } ({ $name }).
hitsound-missing = Brak dźwięku uderzenia `{ $name }`.

alpha-events-parse-failed = Nie udało się odczytać zdarzeń przezroczystości.
rotate-events-parse-failed = Nie udało się odczytać zdarzeń obrotu.
move-events-parse-failed = Nie udało się odczytać zdarzeń ruchu.

unexpected-eol = Nieoczekiwany koniec linii.
expected-f32 = Oczekiwano f32.
expected-usize = Oczekiwano usize.
expected-tween = Oczekiwano krzywej.
no-notes-inserted = Wygląda na to, że chart nie zawiera nut.
unknown-command = Nieznane polecenie: { $cmd }.
bp-error = Zdarzenia BPM (bp) muszą następować po sobie na początku pliku.
expected-01 = Oczekiwano 0 / 1 (prawdziwa nuta / fałszywa nuta).
unexpected-extra = Nieoczekiwana dodatkowa treść: { $next }.
line-location = W wierszu nr { $lid }.

shader-load-failed = Nie można wczytać shadera z { $path }.
shader-not-found = Nie znaleziono wbudowanego shadera { $shader }.
effect-location = W efekcie nr { $id }.
video-load-failed = Nie udało się odczytać wideo z { $path }.
