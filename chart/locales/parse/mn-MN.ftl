unknown-note-type = Тодорхойгүй нотын төрөл: { $type }.
json-parse-failed = Чартын JSON-ыг уншиж чадсангүй.
judge-line-location = #{ $jlid } шүүх шугамд.

type-events-parse-failed = { $type } үйл явдлуудыг уншиж чадсангүй.
incline-events-parse-failed = Хазайлтын үйл явдлуудыг уншиж чадсангүй.
paint-events-parse-failed = Будгийн үйл явдлуудыг уншиж чадсангүй.
text-events-parse-failed = Текстийн үйл явдлуудыг уншиж чадсангүй.
color-events-parse-failed = Өнгөний үйл явдлуудыг уншиж чадсангүй.
gif-events-parse-failed = GIF үйл явдлуудыг уншиж чадсангүй.
illustration-load-failed = { $path } дахь зургийг ачаалж чадсангүй.
gif-load-failed = { $path } дахь GIF-ийг ачаалж чадсангүй.
judge-line-location-name = #{ $jlid } шүүх шугамд ({ $name }).
hitsound-missing = `{ $name }` цохилтын дуу олдсонгүй.

alpha-events-parse-failed = Тунгалагийн үйл явдлуудыг уншиж чадсангүй.
rotate-events-parse-failed = Эргэлтийн үйл явдлуудыг уншиж чадсангүй.
move-events-parse-failed = Хөдөлгөөний үйл явдлуудыг уншиж чадсангүй.

unexpected-eol = Мөр гэнэт дууслаа.
expected-f32 = f32 хүлээж байсан.
expected-usize = usize хүлээж байсан.
expected-tween = Tween хүлээж байсан.
no-notes-inserted = Чартад нот байхгүй бололтой.
unknown-command = Тодорхойгүй тушаал: { $cmd }.
bp-error = BPM үйл явдлууд (bp) файлын эхэнд дараалан байх ёстой.
expected-01 = 0 / 1 хүлээж байсан (жинхэнэ нот / хуурамч нот).
unexpected-extra = Илүүдэл агуулга: { $next }.
line-location = #{ $lid } мөрөнд.

shader-load-failed = { $path }-аас шейдер ачаалж чадсангүй.
shader-not-found = { $shader } урьдчилсан шейдер олдсонгүй.
effect-location = #{ $id } эффектэд.
video-load-failed = { $path }-аас видео уншиж чадсангүй.
