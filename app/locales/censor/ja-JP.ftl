# The word filter
contains-banned-words = 入力内容に禁止語句が含まれています。確認してからもう一度送信してください。
