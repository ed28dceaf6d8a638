unknown-note-type = Tipo de nota desconhecido: { $type }.
json-parse-failed = Falha ao ler o JSON do chart.
judge-line-location = Na linha de julgamento #{ $jlid }.

type-events-parse-failed = Falha ao ler os eventos de { $type }.
incline-events-parse-failed = Falha ao ler os eventos de inclinação.
paint-events-parse-failed = Falha ao ler os eventos de pintura.
text-events-parse-failed = Falha ao ler os eventos de texto.
color-events-parse-failed = Falha ao ler os eventos de cor.
gif-events-parse-failed = Falha ao ler os eventos de GIF.
illustration-load-failed = Falha ao carregar a ilustração em { $path }.
gif-load-failed = Falha ao carregar o GIF em { $path }.
judge-line-location-name = Na linha de julgamento #{ $jlid } ({ $name }).
hitsound-missing = O som de acerto `{ $name }` não foi encontrado.

alpha-events-parse-failed = Falha ao ler os eventos de opacidade.
rotate-events-parse-failed = Falha ao ler os eventos de rotação.
move-events-parse-failed = Falha ao ler os eventos de movimento.

unexpected-eol = Fim de linha inesperado.
expected-f32 = Esperava-se f32.
expected-usize = Esperava-se usize.
expected-tween = Esperava-se uma curva.
no-notes-inserted = Parece não haver notas no chart.
unknown-command = Comando desconhecido: { $cmd }.
bp-error = Os eventos de BPM (bp) devem ser contíguos e ficar no início do arquivo.
expected-01 = Esperava-se 0 / 1 (nota real / nota falsa).
unexpected-extra = Conteúdo extra inesperado: { $next }.
line-location = Na linha #{ $lid }.

shader-load-failed = Não foi possível carregar o shader de { $path }.
shader-not-found = Shader predefinido { $shader } não encontrado.
effect-location = No efeito #{ $id }.
video-load-failed = Falha ao ler o vídeo de { $path }.
