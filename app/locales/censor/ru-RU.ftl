# The word filter
contains-banned-words = Введённый текст содержит запрещённые слова. Проверьте его и отправьте снова.
