unknown-note-type = Bilinmeyen nota türü: { $type }.
json-parse-failed = Chart JSON'u okunamadı.
judge-line-location = #{ $jlid } numaralı karar çizgisinde.

type-events-parse-failed = { $type } olayları okunamadı.
incline-events-parse-failed = Eğim olayları okunamadı.
paint-events-parse-failed = Boyama olayları okunamadı.
text-events-parse-failed = Metin olayları okunamadı.
color-events-parse-failed = Renk olayları okunamadı.
gif-events-parse-failed = GIF olayları okunamadı.
illustration-load-failed = { $path } konumundaki illüstrasyon yüklenemedi.
gif-load-failed = { $path } konumundaki GIF yüklenemedi.
judge-line-location-name = #{ $jlid } numaralı karar çizgisinde ({ $name }).
hitsound-missing = `{ $name }` vuruş sesi eksik.

alpha-events-parse-failed = Saydamlık olayları okunamadı.
rotate-events-parse-failed = Dönme olayları okunamadı.
move-events-parse-failed = Hareket olayları okunamadı.

unexpected-eol = Beklenmeyen satır sonu.
expected-f32 = f32 bekleniyordu.
expected-usize = usize bekleniyordu.
expected-tween = Eğri bekleniyordu.
no-notes-inserted = Chart'ta hiç nota yok gibi görünüyor.
unknown-command = Bilinmeyen komut: { $cmd }.
bp-error = BPM olayları (bp) dosyanın başında ve art arda olmalıdır.
expected-01 = 0 / 1 bekleniyordu (gerçek nota / sahte nota).
unexpected-extra = Beklenmeyen fazladan içerik: { $next }.
line-location = #{ $lid } numaralı satırda.

shader-load-failed = { $path } konumundan gölgelendirici yüklenemiyor.
shader-not-found = { $shader } hazır gölgelendiricisi bulunamadı.
effect-location = #{ $id } numaralı efektte.
video-load-failed = { $path } konumundan video okunamadı.
