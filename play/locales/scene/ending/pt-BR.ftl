# Texts of the results screen.

retry = REPETIR
proceed = CONTINUAR
new-best = NOVO RECORDE
max-combo = COMBO MÁX.
rks-delta = VARIAÇÃO RKS
accuracy = Precisão
error = Erro
uploading = Enviando registro…
uploaded = Pontuação enviada.
upload-failed = Falha no envio.
upload-cancel = Cancelar envio
upload-retry = Tentar enviar de novo
still-uploading = Enviando registro ao ranking…
