# Error texts of the chart readers.

unknown-note-type = Unknown note type: { $type }.
json-parse-failed = Failed to parse chart JSON.
judge-line-location = In judge line #{ $jlid }.

type-events-parse-failed = Failed to parse { $type } events.
incline-events-parse-failed = Failed to parse incline events.
paint-events-parse-failed = Failed to parse paint events.
text-events-parse-failed = Failed to parse text events.
color-events-parse-failed = Failed to parse color events.
gif-events-parse-failed = Failed to parse gif events.
illustration-load-failed = Failed to load illustration at { $path }.
gif-load-failed = Failed to load gif at { $path }.
judge-line-location-name = In judge line #{ $jlid } ({ $name }).
hitsound-missing = Hitsound `{ $name }` is missing.

alpha-events-parse-failed = Failed to parse alpha events.
rotate-events-parse-failed = Failed to parse rotate events.
move-events-parse-failed = Failed to parse move events.

unexpected-eol = Unexpected end of line.
expected-f32 = Expected f32.
expected-usize = Expected usize.
expected-tween = Expected tween.
no-notes-inserted = No notes appear to be in the chart.
unknown-command = Unknown command: { $cmd }.
bp-error = Bpm events (bp) should be contiguous and in the head of the file.
expected-01 = Expected 0 / 1 (real note / fake note).
unexpected-extra = Unexpected extra content: { $next }.
line-location = On line #{ $lid }.

shader-load-failed = Cannot load shader from { $path }.
shader-not-found = Cannot find preset shader { $shader }.
effect-location = In effect #{ $id }.
video-load-failed = Failed to read video from { $path }.

# Refusals of input that cannot make a playable chart.
bpm-missing = No bpm event (bp) appears before the first event or note.
bpm-invalid = The bpm must be a finite number above 0.
bp-backwards = Bpm events (bp) must not go back: beat { $beat } comes after beat { $previous }.
time-not-finite = A time is not a finite number.
line-number-too-large = Line number too large: { $number }.

# Beats, controls and gifs of RPE charts and extras.
beat-denominator-zero = The beat [{ $bar }, { $numerator }, { $denominator }] has a denominator of 0.
bpm-list-empty = The chart has no bpm, so its beats cannot be timed.
control-value-missing = Point #{ $index } of { $list } has no value `{ $key }`.

# Refusals of RPE charts that cannot make a playable chart.
note-value-not-finite = The note's { $value } is not a finite number.
too-many-event-layers = A judge line has { $count } event layers; at most { $limit } are read.
