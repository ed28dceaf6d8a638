# Texts of the rating dialog.

rate = Avaliar
filter = Filtrar por avaliação
cancel = Cancelar
confirm = Confirmar
lower-bound = Limite inferior
upper-bound = Limite superior
filter-by-tags = Filtrar por tags
