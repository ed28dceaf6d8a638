# Texts of the tags dialog.

filter = Filtrar por tags
edit = Editar tags
invalid-tag = Tags inválidas.
wanted = Tags desejadas
unwanted = Tags indesejadas
cancel = Cancelar
confirm = Confirmar
filter-by-rating = Filtrar por avaliação
regular = Regular
troll = Troll
plain = Simples
visual = Visual
filter-me = Enviado por mim
filter-unreviewed = Não revisado
filter-reviewed = Somente revisados
filter-stabilize = Pedido de estabilização
