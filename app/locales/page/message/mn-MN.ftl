# The messages page
label = МЕССЕЖ
load-msg-fail = Мессеж ачаалж чадсангүй.
no-msg = Одоогоор юу ч алга.
subtitle = { $author } · { $time }
