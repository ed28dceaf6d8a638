# Texts of the chart library.

multi-export-title = Selecione o local de exportação
exported = Exportado

label = BIBLIOTECA
local = Local
popular = Populares
multi-select-all = Selecionar tudo
multi-select-invert = Inverter seleção
multi-select-status = { $count } selecionado(s)
order-by = Ordenar por: { $order }
order-desc = Decrescente
order-asc = Crescente
multi-export = Exportar
multi-create-fav = Criar favoritos
multi-manage-fav = Gerenciar favoritos
multi-delete = Excluir
multi-exporting = Exportando ({ $current } / { $total })
page = Página: { $current } / { $total }
prev-page = Anterior
next-page = Próxima
offline-mode = Todas as funções online estão desativadas no Modo Offline (configurações).
must-login = Entre na conta para ver charts online.
failed-to-load-online = Falha ao carregar charts online.
multi-deleted = Excluído
multi-delete-confirm = Tem certeza de que deseja excluir { $count } charts? Esta ação não pode ser desfeita.
order-updated = Ordem atualizada
order-update-failed-sort = A ordem só pode ser alterada na ordenação padrão.
fav-created = Favoritos criados
multi-added-to-fav = Adicionado aos favoritos
multi-removed-from-fav = Removido dos favoritos
fav-synced = Favoritos sincronizados
fav-sync-failed = Falha ao sincronizar os favoritos.
multi-export-no-file = Baixe todos os charts antes de exportar. Faltando: { $charts }
name-empty = O nome não pode ficar vazio
sync-to-cloud = Sincronizar com a nuvem
sync-outdated = Os dados da nuvem foram alterados por outros dispositivos desde a última sincronização. Sincronizar mesmo assim? (Substitui os dados da nuvem)
