# The word filter
contains-banned-words = 입력 내용에 금지어가 포함되어 있습니다. 확인 후 다시 제출해 주세요.
