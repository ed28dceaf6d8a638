#pragma once
// Tokens of the event-page markup and the pull lexer that yields them one at a time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/error.h"

namespace tarvo::uml {

enum class TokenKind : std::uint8_t {
  Text,
  Quoted,
  Global,
  IfNoV2,
  If,
  Else,
  ElseIf,
  EndIf,
  Ident,
  Number,
  Bool,
  LBrace,
  RBrace,
  LBracket,
  RBracket,
  Comma,
  Colon,
  Assign,
  Period,
  Add,
  Sub,
  Mul,
  Div,
  Le,
  Ge,
  Lt,
  Gt,
  Eq,
  Neq,
};

// The variant name as error messages show it ("Comma", "Ident").
std::string_view token_kind_name(TokenKind kind);

// A token's text views the lexed source, or for a text block whose payload differs from its
// source, the lexer's own store; either stays valid while the source and the lexer live.
struct Token {
  TokenKind kind = TokenKind::Comma;
  std::string_view text;  // Text, Quoted and Ident
  float number = 0;       // Number
  bool boolean = false;   // Bool

  static Token of(TokenKind kind) { return Token{kind, {}, 0, false}; }
  static Token ident(std::string_view text) { return Token{TokenKind::Ident, text, 0, false}; }

  // Same kind and, for tokens with a payload, the same payload (numbers by value).
  bool operator==(const Token& o) const;
};

// The form error messages print: `Comma`, `Ident("x")`, `Number(1.0)`, `Bool(true)`.
std::string debug_form(const Token& token);

// One request to the lexer: nothing at the end of the input, else a token or a lexical
// error (whose message is always empty).
using Lexed = std::optional<support::Result<Token>>;

// None / Some(Ok(...)) / Some(Err("")), as the call-list error shows what it found.
std::string debug_form(const Lexed& lexed);

class UmlLexer {
 public:
  explicit UmlLexer(std::string_view text) : text_(text) {}
  UmlLexer(UmlLexer&&) noexcept = default;
  UmlLexer& operator=(UmlLexer&&) noexcept = default;

  Lexed next_token();

  // Byte offsets of the last token or error yielded.
  std::size_t token_start() const { return start_; }
  std::size_t token_end() const { return pos_; }

 private:
  void skip_blank();
  Lexed lex_text_block();
  // Where the payload of the text block between `inner` lives: the source itself when the
  // payload is one run of it, else a copy kept in the store.
  std::string_view text_payload(std::string_view inner);
  std::string_view keep(std::string_view payload);

  std::string_view text_;
  std::size_t start_ = 0;
  std::size_t pos_ = 0;
  // Rewritten payloads, in chunks that never move, so earlier tokens stay valid.
  std::vector<std::unique_ptr<char[]>> store_;
  char* store_free_ = nullptr;
  std::size_t store_left_ = 0;
};

// A lexer with the parser's single token of lookahead.
class TokenStream {
 public:
  explicit TokenStream(std::string_view text) : lexer_(text) {}

  // Takes the token in the peek slot if there is one, else the lexer's next.
  Lexed next();
  // Looks at the next result without consuming it.
  const Lexed& peek();
  // Consumes the result just looked at with peek().
  void drop() { peeked_.reset(); }

 private:
  UmlLexer lexer_;
  std::optional<Lexed> peeked_;
};

// Takes the next token and succeeds when it equals `expected`; otherwise fails with
// "expected {}" and the expected token's debug form.
support::Result<void> expect_token(TokenStream& tokens, const Token& expected);

}  // namespace tarvo::uml
