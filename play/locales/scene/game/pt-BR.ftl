# Texts of the play screen: the offset overlay, the speed label, the early end and the
# exercise range.

to = até
adjust-offset = Ajustar deslocamento
offset-cancel = Cancelar
offset-reset = Redefinir
offset-save = Salvar
speed = Multiplicador de velocidade
ex-time-out-of-range = Verifique se o tempo está dentro dos limites.
ex-invalid-format = Formato inválido.
ex-time-set = Tempo alterado.
