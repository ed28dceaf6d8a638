unknown-note-type = Неизвестный тип ноты: { $type }.
json-parse-failed = Не удалось прочитать JSON чарта.
judge-line-location = В линии оценки №{ $jlid }.

type-events-parse-failed = Не удалось прочитать события { $type }.
incline-events-parse-failed = Не удалось прочитать события наклона.
paint-events-parse-failed = Не удалось прочитать события рисования.
text-events-parse-failed = Не удалось прочитать текстовые события.
color-events-parse-failed = Не удалось прочитать события цвета.
gif-events-parse-failed = Не удалось прочитать события GIF.
illustration-load-failed = Не удалось загрузить иллюстрацию { $path }.
gif-load-failed = Не удалось загрузить GIF { $path }.
judge-line-location-name = В линии оценки №{ $jlid } ({ $name }).
hitsound-missing = Звук удара `{ $name }` отсутствует.

alpha-events-parse-failed = Не удалось прочитать события прозрачности.
rotate-events-parse-failed = Не удалось прочитать события поворота.
move-events-parse-failed = Не удалось прочитать события движения.

unexpected-eol = Неожиданный конец строки.
expected-f32 = Ожидалось f32.
expected-usize = Ожидалось usize.
expected-tween = Ожидалась кривая.
no-notes-inserted = Похоже, в чарте нет нот.
unknown-command = Неизвестная команда: { $cmd }.
bp-error = События BPM (bp) должны идти подряд в начале файла.
expected-01 = Ожидалось 0 / 1 (настоящая нота / фальшивая нота).
unexpected-extra = Неожиданное лишнее содержимое: { $next }.
line-location = В строке №{ $lid }.

shader-load-failed = Не удалось загрузить шейдер из { $path }.
shader-not-found = Встроенный шейдер { $shader } не найден.
effect-location = В эффекте №{ $id }.
video-load-failed = Не удалось прочитать видео из { $path }.
