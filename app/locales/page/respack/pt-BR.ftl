# Texts of the resource-pack page.

label = PACOTE DE RECURSOS
default = Padrão
load-failed = Falha ao carregar os pacotes de recursos.
info = Informações
info-content =
    Nome: { $name }
    Criador: { $author }
    Descrição: { $desc }
export = Exportar
cant-delete-builtin = O pacote de recursos embutido não pode ser excluído.
deleted = Excluído com sucesso.
