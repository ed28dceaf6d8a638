#include <unicode/uchar.h>

#include <string_view>

#include "app/login.h"
#include "text/chars.h"
#include "support/utf8.h"

namespace tarvo::login {

namespace {

bool lower_or_digit(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9'); }

bool local_char(char32_t c) {
  if (lower_or_digit(c)) return true;
  switch (c) {
    case U'!':
    case U'#':
    case U'$':
    case U'%':
    case U'&':
    case U'\'':
    case U'*':
    case U'+':
    case U'/':
    case U'=':
    case U'?':
    case U'^':
    case U'_':
    case U'\u2018':
    case U'{':
    case U'|':
    case U'}':
    case U'~':
    case U'-':
      return true;
    default:
      return false;
  }
}

}  // namespace

// Neither part can hold "@", so the first one splits the address; each part is then one
// left-to-right pass, so the whole match is linear in the text's length.
bool EmailPattern::matches(std::string_view text) const {
  if (!support::is_valid_utf8(text)) return false;
  const std::vector<char32_t> cs = support::decode_utf8(text);
  std::size_t i = 0;
  // Local part: runs of the class joined by single dots.
  bool in_run = false;
  for (; i < cs.size() && cs[i] != U'@'; ++i) {
    if (cs[i] == U'.') {
      if (!in_run) return false;
      in_run = false;
    } else if (local_char(cs[i])) {
      in_run = true;
    } else {
      return false;
    }
  }
  if (!in_run || i == cs.size()) return false;
  ++i;  // "@"
  // Domain: at least two labels; each begins and ends with a letter or digit.
  std::size_t labels = 0;
  std::size_t label_len = 0;
  char32_t last = 0;
  for (; i <= cs.size(); ++i) {
    const bool end = i == cs.size();
    if (end || cs[i] == U'.') {
      if (label_len == 0 || last == U'-') return false;
      ++labels;
      label_len = 0;
      continue;
    }
    const char32_t c = cs[i];
    if (lower_or_digit(c)) {
    } else if (c == U'-') {
      if (label_len == 0) return false;
    } else {
      return false;
    }
    ++label_len;
    last = c;
  }
  return labels >= 2;
}

bool name_char_allowed(char32_t c) { return c == U'-' || c == U'_' || text::letter_or_number(c); }

}  // namespace tarvo::login
