# Texts of the play screen: the offset overlay, the speed label, the early end and the
# exercise range.

to = до
adjust-offset = Настройка смещения
offset-cancel = Отмена
offset-reset = Сброс
offset-save = Сохранить
analysis-prompt = Нажмите «Анализ» для автоанализа
analysis-computing = Анализ...
auto-offset-btn = Анализ
speed = Множитель скорости
game-over = Игра окончена
ex-time-out-of-range = Убедитесь, что время в допустимых пределах.
ex-invalid-format = Неверный формат.
ex-time-set = Время изменено.
