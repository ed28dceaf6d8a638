# Labels of the chart orders.

time = 時間
name = 名前
rating = 評価
difficulty = 難易度
