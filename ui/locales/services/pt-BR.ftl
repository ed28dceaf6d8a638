# Texts of the engine's scene module: the text-input dialog and the UI sound notice.

input = Entrada
input-msg = Digite um texto.
input-hint = Digite o texto.
cancel = Cancelar
confirm = Confirmar
read-file-failed = Falha ao ler o arquivo.
pasted = Colado da área de transferência.
audio-backend-init-failed = Falha ao iniciar o áudio, executando sem som.
