/*
 * Turns page markup into tokens, one for each call. The lexer skips blanks and comments, picks a
 * reader by the first character left, and moves its position past what it took. A result has three
 * states: an empty optional at the end of the text, an error for characters that form no token, or
 * a token. Token text is a view, into the page text when it stands there as written and into
 * chunks held by the lexer when it had to be rewritten, so both must outlive the tokens. A stream
 * with one token of lookahead sits on top, and its peeked token must be handed out before the
 * lexer is asked again.
 */
#include "app/uml/lexer.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "support/utf8.h"
#include "uml/number.h"
#include "window/text.h"

namespace tarvo::uml {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ident_start(char c) { return c == '$' || c == '@' || c == '_' || is_letter(c); }
// A '-' may stand inside a name, so "a-1" is one name and not a subtraction. '@' is accepted only
// as the first character.
bool is_ident_char(char c) { return c == '$' || c == '-' || c == '_' || is_letter(c) || is_digit(c); }

// Length of the UTF-8 sequence starting at `i`, or 1 for a byte that starts none, so that a
// lexical error covers one whole character.
std::size_t char_length(std::string_view text, std::size_t i) {
  // The high bits of the first byte give the length: 0xE2 shifted right by 4 is 0xE, so three
  // bytes are expected.
  auto b = static_cast<unsigned char>(text[i]);
  std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
  // A sequence cut off by the end of the text counts as one byte, which also keeps the loop below
  // inside the text.
  if (i + n > text.size()) return 1;
  for (std::size_t k = 1; k < n; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
  }
  return n;
}

using support::is_white_space;

// `s` without its trailing Unicode White_Space; a byte that is no valid UTF-8 ends the trim.
std::string_view trim_end(std::string_view s) {
  while (!s.empty()) {
    std::size_t start = s.size() - 1;
    // Steps back over at most three continuation bytes to reach the byte that should begin the
    // last character.
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 && s.size() - start < 4)
      --start;
    if (char_length(s, start) != s.size() - start) return s;
    auto b0 = static_cast<unsigned char>(s[start]);
    char32_t c;
    std::size_t n = s.size() - start;
    if (n == 1) {
      c = b0;
    } else {
      // The mask keeps the payload bits of the first byte. For E3 80 80, n is 3 and the mask 0x0F
      // leaves 3; two rounds of six more bits give U+3000, a wide space, which is trimmed.
      c = b0 & (0xFF >> (n + 1));
      for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[start + k]) & 0x3F);
    }
    if (!is_white_space(c)) return s;
    s = s.substr(0, start);
  }
  return s;
}

// Working buffers of the payloads that are rewritten; they keep their capacity between pages.
struct PayloadScratch {
  std::string unescaped;
  std::string dedented;
};

// One set for each thread, so lexers on different threads do not share it. The next payload
// overwrites the buffers, so a view into them must be copied before it leaves text_payload().
thread_local PayloadScratch payload_scratch;

// An optional that holds an error, as distinct from the empty optional that marks the end of the
// text.
Lexed lex_error() { return support::Result<Token>(support::fail("")); }

Lexed make(TokenKind kind, std::string_view text = {}, float number = 0, bool boolean = false) {
  return Lexed(std::in_place, std::in_place, kind, text, number, boolean);
}

Lexed token(TokenKind kind) { return make(kind); }

// Expects at least one character, since text[0] is read unchecked. Keywords match as whole words:
// "globals" stays a name, and an unknown directive such as "#>foo" becomes an Ident with its "#>"
// kept.
Lexed word(std::string_view text) {
  struct Keyword {
    std::string_view text;
    TokenKind kind;
  };
  static constexpr std::array<Keyword, 8> keywords{{{"global", TokenKind::Global},
                                                    {"#>if", TokenKind::If},
                                                    {"#>elif", TokenKind::ElseIf},
                                                    {"#>else", TokenKind::Else},
                                                    {"#>fi", TokenKind::EndIf},
                                                    {"#>if-no-v2", TokenKind::IfNoV2},
                                                    {"true", TokenKind::Bool},
                                                    {"false", TokenKind::Bool}}};
  // Every keyword starts with one of these, so most names skip the comparisons.
  const char c = text[0];
  if (c == 'g' || c == '#' || c == 't' || c == 'f') {
    for (const auto& k : keywords) {
      if (text == k.text) return make(k.kind, {}, 0, text == "true");
    }
  }
  return make(TokenKind::Ident, text);
}

// Indexed by the numeric value of TokenKind, so the order here must follow the enum. A new kind
// needs its name at the same place.
constexpr std::array<std::string_view, 29> kKindNames{
    "Text", "Quoted", "Global", "IfNoV2",   "If",       "Else",  "ElseIf", "EndIf",  "Ident",  "Number",
    "Bool", "LBrace", "RBrace", "LBracket", "RBracket", "Comma", "Colon",  "Assign", "Period", "Add",
    "Sub",  "Mul",    "Div",    "Le",       "Ge",       "Lt",    "Gt",     "Eq",     "Neq"};

}  // namespace

std::string_view token_kind_name(TokenKind kind) { return kKindNames[static_cast<std::size_t>(kind)]; }

// Compares only the payload that the kind uses, so two commas are equal whatever their other
// fields hold.
bool Token::operator==(const Token& o) const {
  if (kind != o.kind) return false;
  switch (kind) {
    case TokenKind::Text:
    case TokenKind::Quoted:
    case TokenKind::Ident:
      return text == o.text;
    case TokenKind::Number:
      return number == o.number;
    case TokenKind::Bool:
      return boolean == o.boolean;
    default:
      return true;
  }
}

std::string debug_form(const Token& t) {
  auto name = token_kind_name(t.kind);
  switch (t.kind) {
    case TokenKind::Text:
    case TokenKind::Quoted:
    case TokenKind::Ident:
      return fmt::format("{}({})", name, window::debug_quoted(t.text));
    case TokenKind::Number: {
      std::string n = detail::plain_decimal(t.number);
      // A whole number gets a decimal part, "3" becoming "3.0". The search for 'n' and 'N' leaves
      // spellings such as "inf" and "nan" alone.
      if (n.find_first_of(".nN") == std::string::npos) n += ".0";
      return fmt::format("{}({})", name, n);
    }
    case TokenKind::Bool:
      return fmt::format("{}({})", name, t.boolean ? "true" : "false");
    default:
      return std::string(name);
  }
}

std::string debug_form(const Lexed& lexed) {
  if (!lexed) return "None";
  if (!*lexed) return fmt::format("Some(Err({}))", window::debug_quoted(lexed->error().message()));
  return fmt::format("Some(Ok({}))", debug_form(**lexed));
}

// Stops at the end of the text or at the first character of a token. If that character is '#',
// then '>' and a name's first character follow it, and next_token() relies on this.
void UmlLexer::skip_blank() {
  while (pos_ < text_.size()) {
    char c = text_[pos_];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\f') {
      ++pos_;
    } else if (c == '#') {
      if (pos_ + 1 == text_.size()) {
        ++pos_;
      } else if (text_[pos_ + 1] == '>') {
        // "#>" and a name is a directive; otherwise the "#" alone is dropped and the ">"
        // lexes as a symbol.
        if (pos_ + 2 < text_.size() && is_ident_start(text_[pos_ + 2])) return;
        ++pos_;
      } else {
        // The character after "#" belongs to the comment whatever it is, a line feed too.
        auto nl = text_.find('\n', pos_ + 2);
        // Stops on the line feed, which the next round skips as a blank. In "#\nab\ncd" the search
        // starts at "ab", so lexing resumes at "cd".
        pos_ = nl == std::string_view::npos ? text_.size() : nl;
      }
    } else {
      return;
    }
  }
}

// Copies a payload into memory that stays put: growing store_ moves the owning pointers, not the
// characters, so earlier views remain valid. With 100 bytes left, a payload of 150 opens a new
// chunk of 4096 and leaves 3946; one of 5000 gets a chunk of exactly its size.
std::string_view UmlLexer::keep(std::string_view payload) {
  if (payload.size() > store_left_) {
    constexpr std::size_t kChunk = 4096;
    const std::size_t size = std::max(kChunk, payload.size());
    store_.push_back(std::make_unique_for_overwrite<char[]>(size));
    store_free_ = store_.back().get();
    store_left_ = size;
  }
  char* at = store_free_;
  std::copy(payload.begin(), payload.end(), at);
  store_free_ += payload.size();
  store_left_ -= payload.size();
  return {at, payload.size()};
}

// Works in order: unescape braces, strip spaces in front and white space behind, then remove
// indentation. Text that needs no rewriting is returned as a view of the page, without a copy.
std::string_view UmlLexer::text_payload(std::string_view inner) {
  // A doubled closing brace stands for one.
  std::string_view s = inner;
  // Records that s now points into the scratch buffer and has to go through keep() before it is
  // returned.
  bool rewritten = false;
  if (inner.find("}}") != std::string_view::npos) {
    std::string& out = payload_scratch.unescaped;
    out.clear();
    for (std::size_t i = 0; i < inner.size(); ++i) {
      out += inner[i];
      // Pairs are taken from left to right, so "a}}}}" becomes "a}}".
      if (inner[i] == '}' && i + 1 < inner.size() && inner[i + 1] == '}') ++i;
    }
    s = out;
    rewritten = true;
  }
  std::size_t lead = s.find_first_not_of(' ');
  // Only spaces go here, not line feeds, because a line feed left in front is what marks a block
  // written on its own lines.
  s.remove_prefix(lead == std::string_view::npos ? s.size() : lead);
  s = trim_end(s);
  if (s.empty() || s[0] != '\n') return rewritten ? keep(s) : s;
  // A block written on lines of its own loses the indentation of its first content line
  // wherever that indentation recurs.
  std::size_t plen = s.find_first_not_of("\n\t ");
  if (plen == std::string_view::npos) plen = s.size();
  // The prefix includes its line feed. In "\n  a\n    b\n  c" it is "\n  ", and the result is "a\n
  // b\nc": deeper lines keep the extra indentation. A line indented less does not match and is
  // copied unchanged.
  std::string_view prefix = s.substr(0, plen);
  // A second buffer is needed, as s may still be a view of the unescaped one.
  std::string& out = payload_scratch.dedented;
  out.clear();
  std::size_t i = plen;
  while (i < s.size()) {
    std::size_t hit = s.find(prefix, i);
    if (hit == std::string_view::npos) {
      out.append(s, i, std::string_view::npos);
      break;
    }
    out.append(s, i, hit - i);
    out += '\n';
    i = hit + plen;
  }
  return keep(out);
}

// Expects pos_ on the opening brace. In "{a}}}" the first two closing braces form a pair and the
// third closes the block, giving "a}".
Lexed UmlLexer::lex_text_block() {
  std::size_t open = pos_;
  std::size_t last_pair = std::string_view::npos;
  std::size_t p = open + 1;
  while (true) {
    std::size_t close = text_.find('}', p);
    if (close == std::string_view::npos) break;
    if (close + 1 < text_.size() && text_[close + 1] == '}') {
      // Either an escaped brace or the closing brace followed by a stray one; the longer
      // reading wins unless the block never closes.
      last_pair = close;
      p = close + 2;
      continue;
    }
    pos_ = close + 1;
    return make(TokenKind::Text, text_payload(text_.substr(open + 1, close - open - 1)));
  }
  if (last_pair == std::string_view::npos) {
    // With no closing brace at all the rest of the text is used up, so the next call reports the
    // end.
    pos_ = text_.size();
    return lex_error();
  }
  // The first brace of the last pair closes the block and the second is left for the next call.
  // "{a}}" at the end of the text gives "a" and then an error for the stray brace.
  pos_ = last_pair + 1;
  return make(TokenKind::Text, text_payload(text_.substr(open + 1, last_pair - open - 1)));
}

Lexed UmlLexer::next_token() {
  skip_blank();
  start_ = pos_;
  if (pos_ >= text_.size()) return std::nullopt;
  const std::size_t n = text_.size();
  char c = text_[pos_];
  // Reads past the end as '\0', which matches none of the tests below, so lookahead needs no
  // bounds checks.
  auto at = [&](std::size_t i) { return i < n ? text_[i] : '\0'; };

  if (c == '#' || is_ident_start(c)) {
    // Passes over "#>", which skip_blank() has already checked along with the character after it.
    std::size_t p = c == '#' ? pos_ + 2 : pos_;
    ++p;  // the start character, already checked
    while (p < n && is_ident_char(text_[p])) ++p;
    std::string_view text = text_.substr(pos_, p - pos_);
    pos_ = p;
    return word(text);
  }

  // A '-' directly before a digit belongs to the number: "3 -2" gives two numbers, while "3 - 2"
  // gives a number, Sub and a number.
  bool number_start =
      is_digit(c) || (c == '.' && is_digit(at(pos_ + 1))) ||
      (c == '-' && (is_digit(at(pos_ + 1)) || (at(pos_ + 1) == '.' && is_digit(at(pos_ + 2)))));
  if (number_start) {
    std::size_t p = pos_;
    if (text_[p] == '-') ++p;
    while (p < n && is_digit(text_[p])) ++p;
    // The point needs a digit after it, so "1.x" lexes as 1, Period and the name x.
    if (at(p) == '.' && is_digit(at(p + 1))) {
      ++p;
      while (p < n && is_digit(text_[p])) ++p;
    }
    // The exponent is taken only when digits follow. "2e3" is one number, but "2em" is 2 and then
    // the name "em".
    if (at(p) == 'e' || at(p) == 'E') {
      std::size_t q = p + 1;
      if (at(q) == '+' || at(q) == '-') ++q;
      if (is_digit(at(q))) {
        while (q < n && is_digit(text_[q])) ++q;
        p = q;
      }
    }
    auto value = detail::read_float(text_.substr(pos_, p - pos_), false);
    pos_ = p;
    return make(TokenKind::Number, {}, value.value_or(0.0f));  // the scan above only admits numbers
  }

  switch (c) {
    case '"': {
      // There are no escapes, so the next quote ends the string, and line feeds may stand inside
      // it.
      std::size_t close = text_.find('"', pos_ + 1);
      if (close == std::string_view::npos) {
        pos_ = n;
        return lex_error();
      }
      std::string_view text = text_.substr(pos_ + 1, close - pos_ - 1);
      pos_ = close + 1;
      return make(TokenKind::Quoted, text);
    }
    case '{':
      return lex_text_block();
    // The two brace kinds stand for parentheses. '{' has no kind of its own because it opens a
    // text block.
    case '(':
      ++pos_;
      return token(TokenKind::LBrace);
    case ')':
      ++pos_;
      return token(TokenKind::RBrace);
    case '[':
      ++pos_;
      return token(TokenKind::LBracket);
    case ']':
      ++pos_;
      return token(TokenKind::RBracket);
    case ',':
      ++pos_;
      return token(TokenKind::Comma);
    case ':':
      ++pos_;
      return token(TokenKind::Colon);
    case '.':
      ++pos_;
      return token(TokenKind::Period);
    case '+':
      ++pos_;
      return token(TokenKind::Add);
    case '-':
      ++pos_;
      return token(TokenKind::Sub);
    case '*':
      ++pos_;
      return token(TokenKind::Mul);
    case '/':
      ++pos_;
      return token(TokenKind::Div);
    case '<':
    case '>':
    case '=':
    case '!': {
      bool eq = at(pos_ + 1) == '=';
      // Moves on before the kind is chosen, so a lone '!' is passed over too when it ends in an
      // error.
      pos_ += eq ? 2 : 1;
      if (c == '<') return token(eq ? TokenKind::Le : TokenKind::Lt);
      if (c == '>') return token(eq ? TokenKind::Ge : TokenKind::Gt);
      if (c == '=') return token(eq ? TokenKind::Eq : TokenKind::Assign);
      if (eq) return token(TokenKind::Neq);
      return lex_error();
    }
    default:
      // Moves by at least one byte, so a caller that carries on after errors still reaches the
      // end.
      pos_ += char_length(text_, pos_);
      return lex_error();
  }
}

// A peeked result is handed out first. Moving from it leaves the slot filled, hence the reset.
Lexed TokenStream::next() {
  if (peeked_) {
    Lexed out = std::move(*peeked_);
    peeked_.reset();
    return out;
  }
  return lexer_.next_token();
}

// The reference is good until next() empties the slot. Repeated peeks return the same result, and
// a peeked end of text is stored like any other.
const Lexed& TokenStream::peek() {
  if (!peeked_) peeked_ = lexer_.next_token();
  return *peeked_;
}

// Uses up one result even when it does not match. The end of the text, a lexical error and a wrong
// token all give the same message.
support::Result<void> expect_token(TokenStream& tokens, const Token& expected) {
  Lexed got = tokens.next();
  if (got && *got && **got == expected) return {};
  return support::failf("expected {}", debug_form(expected));
}

}  // namespace tarvo::uml
