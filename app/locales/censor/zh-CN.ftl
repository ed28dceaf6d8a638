# The word filter
contains-banned-words = 您的输入包含违禁词，请检查后重新提交。
