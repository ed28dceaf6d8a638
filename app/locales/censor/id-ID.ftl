# The word filter
contains-banned-words = Masukan Anda mengandung kata-kata terlarang. Silakan periksa dan kirim ulang.
