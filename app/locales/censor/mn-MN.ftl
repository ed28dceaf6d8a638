# The word filter
contains-banned-words = Таны оруулсан текстэд хориглосон үг байна. Шалгаад дахин илгээнэ үү.
