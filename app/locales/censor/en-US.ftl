# The word filter
contains-banned-words = Your input contains banned words. Please check and submit again.
