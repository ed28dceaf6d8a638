/*
 * Checks how source text turns into tokens, float values and stored payloads. lex_all flattens a
 * whole input into one string, so a table row is a single comparison. The other tests call
 * next_token themselves to look at byte ranges, exact float bits and payload lifetime. A result
 * has two layers: an empty Lexed means the input has ended, while a Lexed holding an error means
 * one bad piece was met and lexing can go on behind it.
 */
#include "app/uml/lexer.h"

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tarvo::uml {
namespace {

// Every result up to the end of the input, tokens in debug form and errors as "Err".
std::string lex_all(std::string_view text) {
  UmlLexer lexer(text);
  std::string out;
  // The bound turns a lexer that never reports the end into a failed comparison ending in " <no
  // end>" instead of a hang. It allows 1000 results, far more than a table row needs.
  for (int guard = 0; guard < 1000; ++guard) {
    Lexed l = lexer.next_token();
    // The outer test asks whether the input has ended; the inner `*l` below asks whether this
    // result is a token or an error.
    if (!l) return out;
    if (!out.empty()) out += ' ';
    out += *l ? debug_form(**l) : "Err";
  }
  return out + " <no end>";
}

struct LexCase {
  std::string_view input;
  std::string_view tokens;
};

TEST(UmlLexer, TokensOfSmallTexts) {
  // Rows worth knowing before a change: a minus joins a number only when the digits or the period
  // follow it directly, so "x -1" gives Number(-1.0) but "x - 1" gives Sub. A "#" takes the next
  // character with it, even a newline, so in "a #\nb\nc" the comment swallows b. "}}" is an
  // escaped brace only if a closing brace still follows: "{a}}b}" is one text, while "{a}}" is the
  // text "a" and a stray brace.
  const LexCase cases[] = {
      {"", ""},
      {" \t\n\f # only a comment\n#", ""},
      {"x-1", "Ident(\"x-1\")"},
      {"x - 1", "Ident(\"x\") Sub Number(1.0)"},
      {"x -1", "Ident(\"x\") Number(-1.0)"},
      {"a - 5 -.5 - .5", "Ident(\"a\") Sub Number(5.0) Number(-0.5) Sub Number(0.5)"},
      {"1. 1e 1e+ 2E-1 0.25",
       "Number(1.0) Period Number(1.0) Ident(\"e\") Number(1.0) Ident(\"e\") Add "
       "Number(0.2) Number(0.25)"},
      {"true truex false global global2 $a @b_c",
       "Bool(true) Ident(\"truex\") Bool(false) Global "
       "Ident(\"global2\") Ident(\"$a\") Ident(\"@b_c\")"},
      {"a@b", "Ident(\"a\") Ident(\"@b\")"},
      {"#>if x", "If Ident(\"x\")"},
      {"#>if-no-v2 #>ifx #>if-now #>if-no-v2x",
       "IfNoV2 Ident(\"#>ifx\") Ident(\"#>if-now\") Ident(\"#>if-no-v2x\")"},
      {"#>elif #>else #>fi #>tr #>pop", "ElseIf Else EndIf Ident(\"#>tr\") Ident(\"#>pop\")"},
      {"a # note\nb", "Ident(\"a\") Ident(\"b\")"},
      {"a #\nb\nc", "Ident(\"a\") Ident(\"c\")"},
      {"#> 5", "Gt Number(5.0)"},
      {"#>", "Gt"},
      {"{a}}b}", "Text(\"a}b\")"},
      {"{}", "Text(\"\")"},
      {"{a}}", "Text(\"a\") Err"},
      {"{a}}b}} c", "Text(\"a}b\") Err Ident(\"c\")"},
      {"{a", "Err"},
      {"{\n    Hello\n    World\n}", "Text(\"Hello\\nWorld\")"},
      {"{\n  a\n    b\n  c\n}", "Text(\"a\\n  b\\nc\")"},
      // The prefix takes in the blank line, so the later lines keep their indentation.
      {"{\n\n  a\n  b\n}", "Text(\"a\\n  b\")"},
      {"{  hi  }", "Text(\"hi\")"},
      {"{\ta \xC2\xA0\xE3\x80\x80\n}", "Text(\"\\ta\")"},
      {"{a\"\\b}", "Text(\"a\\\"\\\\b\")"},
      {"\"a\\n\nb\"", "Quoted(\"a\\\\n\\nb\")"},
      {"\"open", "Err"},
      {"a\r\nb", "Ident(\"a\") Err Ident(\"b\")"},
      {"( ) [ ] , : = . + - * /",
       "LBrace RBrace LBracket RBracket Comma Colon Assign Period Add Sub Mul Div"},
      {"<= < >= > == = != !", "Le Lt Ge Gt Eq Assign Neq Err"},
      {"% & ' ; ? \\ ^ ` | } ~ \x7F", "Err Err Err Err Err Err Err Err Err Err Err Err"},
      {"\xC3\xA9x", "Err Ident(\"x\")"},
      {"\xFFx", "Err Ident(\"x\")"},
      {"1e39", "Number(inf)"},
  };
  for (const auto& c : cases) EXPECT_EQ(lex_all(c.input), c.tokens) << c.input;
}

// The euro sign is three bytes in UTF-8. The error has to span bytes 0 to 3, so that the next call
// starts at the plus sign and not inside the character.
TEST(UmlLexer, ErrorsCoverWholeCharactersAndEndStaysEnd) {
  UmlLexer lexer("\xE2\x82\xAC+");
  Lexed euro = lexer.next_token();
  ASSERT_TRUE(euro && !*euro);
  EXPECT_EQ(euro->error().message(), "");
  EXPECT_EQ(lexer.token_start(), 0u);
  EXPECT_EQ(lexer.token_end(), 3u);
  Lexed plus = lexer.next_token();
  ASSERT_TRUE(plus && *plus);
  EXPECT_EQ((*plus)->kind, TokenKind::Add);
  EXPECT_FALSE(lexer.next_token());
  // Asking again after the end must give the end again, because a caller may look ahead more than
  // once.
  EXPECT_FALSE(lexer.next_token());
}

// The rows sit on rounding borders. Half of the smallest float is about 7.006e-46, so 7.1e-46
// rounds up to it and 7e-46 rounds to zero. The long integer is 2^128, just past the largest
// float, and reads as infinity. The exponents of twenty nines don't fit in 64 bits and must still
// give infinity.
TEST(UmlLexer, NumbersReadToTheNearestFloat) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  const struct {
    std::string_view text;
    float value;
  } cases[] = {
      {"-0", -0.0f},
      {"0.1", 0.1f},
      {"1e-45", std::numeric_limits<float>::denorm_min()},
      {"7.1e-46", std::numeric_limits<float>::denorm_min()},
      {"7e-46", 0.0f},
      {"-1e-50", -0.0f},
      {"0.00000000000000000000000000000000000000000000000000001", 0.0f},
      {"3.4028235e38", std::numeric_limits<float>::max()},
      {"1e39", inf},
      {"-1e39", -inf},
      {"340282366920938463463374607431768211456", inf},
      {"1e99999999999999999999", inf},
      {"0.0000000000000000000000000000000000000000000000001e99999999999999999999", inf},
  };
  for (const auto& c : cases) {
    UmlLexer lexer(c.text);
    Lexed l = lexer.next_token();
    ASSERT_TRUE(l && *l) << c.text;
    EXPECT_EQ((*l)->kind, TokenKind::Number) << c.text;
    // Comparing bits tells -0.0f from 0.0f, which == would treat as equal.
    EXPECT_EQ(std::bit_cast<std::uint32_t>((*l)->number), std::bit_cast<std::uint32_t>(c.value)) << c.text;
    EXPECT_FALSE(lexer.next_token()) << c.text;
  }
}

// Rewritten payloads (escaped braces, dedented blocks) live in the lexer's own store and the
// others view the source; every token taken must keep its text while lexing goes on, past
// the store's first chunk and through a payload larger than a chunk.
TEST(UmlLexer, TextTokensKeepTheirTextWhileLexingGoesOn) {
  std::string source;
  std::vector<std::string> expected;
  for (int i = 0; i < 3000; ++i) {
    const std::string n = std::to_string(i);
    switch (i % 3) {
      case 0:
        source += "{" + n + "}}x}";
        expected.push_back(n + "}x");
        break;
      case 1:
        source += "{\n  " + n + "\n  y\n}";
        expected.push_back(n + "\ny");
        break;
      default:
        source += "{ " + n + " }";
        expected.push_back(n);
        break;
    }
    // 1500 is a multiple of three, so the ordinary escaped payload is added first and this one of
    // 20001 characters right after it. Its escaped brace forces a rewrite into the store, with
    // 1499 more payloads still to come.
    if (i == 1500) {
      const std::string big(10000, 'b');
      source += "{" + big + "}}" + big + "}";
      expected.push_back(big + "}" + big);
    }
  }
  UmlLexer lexer(source);
  std::vector<Token> tokens;
  while (Lexed l = lexer.next_token()) {
    ASSERT_TRUE(*l);
    tokens.push_back(**l);
  }
  // The texts are compared only after lexing has finished. Checking them inside the loop would
  // miss a payload that a later token overwrote or moved.
  ASSERT_EQ(tokens.size(), expected.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    EXPECT_EQ(tokens[i].kind, TokenKind::Text);
    EXPECT_EQ(tokens[i].text, expected[i]) << "token " << i;
  }
}

TEST(UmlLexer, DebugFormOfLexerResults) {
  EXPECT_EQ(debug_form(Lexed()), "None");
  EXPECT_EQ(debug_form(Lexed(support::Result<Token>(Token::of(TokenKind::Colon)))), "Some(Ok(Colon))");
  EXPECT_EQ(debug_form(Lexed(support::Result<Token>(support::fail("")))), "Some(Err(\"\"))");
}

}  // namespace
}  // namespace tarvo::uml
