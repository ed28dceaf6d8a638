# The word filter
contains-banned-words = 您的輸入包含違禁詞，請檢查後重新提交。
