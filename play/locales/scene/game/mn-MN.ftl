# Texts of the play screen: the offset overlay, the speed label, the early end and the
# exercise range.

adjust-offset = Офсет тохируулах
offset-cancel = Цуцлах
offset-reset = Дахин тохируулах
offset-save = Хадгалах
speed = Хурдны үржүүлэгч
game-over = Тоглоом дууслаа
ex-time-out-of-range = Хугацаа хязгаарт багтаж байгаа эсэхийг шалгана уу.
ex-invalid-format = Буруу формат.
ex-time-set = Хугацаа өөрчлөгдлөө.
