/*
 * Tests the message catalog parser and the pattern formatter, largely through tables of inputs and
 * expected outcomes. A catalog text is parsed into a Bundle, a message is found by id and
 * formatted with optional arguments, and the text and the collected errors are compared.
 * Formatting problems leave a readable placeholder in the text and add an error, while syntax
 * outside the subset makes the whole parse fail with a line number.
 */
#include "l10n/fluent.h"

#include <gtest/gtest.h>
#include <fmt/format.h>

namespace l10n {
namespace {

Bundle bundle_of(std::string_view text) {
  auto res = parse_resource(text);
  // EXPECT rather than ASSERT, because ASSERT's bare return does not compile in a function that
  // returns a value. After a failed parse the caller gets an empty Bundle.
  EXPECT_TRUE(res.has_value()) << (res ? "" : res.error().message());
  return res ? Bundle(std::move(*res)) : Bundle();
}

struct Formatted {
  std::string text;
  std::vector<std::string> errors;
};

// A missing id is recorded as a failure and yields an empty result, so the null pattern is not
// dereferenced and the rest of a table still runs.
Formatted format(const Bundle& b, std::string_view id, const L10nArgs* args = nullptr) {
  Formatted out;
  const Pattern* p = b.find(id);
  if (p == nullptr) {
    ADD_FAILURE() << "no message " << id;
    return out;
  }
  b.format(*p, args, out.text, out.errors);
  return out;
}

// A raw string, so the backslash escapes reach the catalog parser untouched. The blanks at the end
// of `spaced` are part of the test and must survive editing, as must the uneven indentation in
// `block`.
constexpr std::string_view kCatalog = R"(# general
## section
### resource comment
plain = Just text
spaced =    Leading blanks go, trailing too   
welcome = Welcome, { $user }!
count = { $n } charts
block =
    First line
      indented line

    after a blank line
inline-then-block = Start
    continued
action = { $action ->
    [play] Play { $name }
    [edit] Edit
   *[other] Other { $action }
}
flag = { $on ->
    [true] on
   *[other] off }
quoted = { "" }{ "a \"quote\" \\ \u00e9 \U01F600" }
ref = { plain }, again
nested = <{ { $user } }>
broken-ref = { missing-message }
self = a { self }
loop-a = { loop-b }
loop-b = { loop-a }
crlf = one
  two
)";

TEST(Fluent, FormatsTheSubset) {
  // Real CRLF line ends are appended from an ordinary literal, where \r and \n are escapes.
  Bundle b = bundle_of(std::string(kCatalog) + "crlf2 = x\r\n  y\r\nlast = z\r\n");
  L10nArgs args;
  args.set("user", "Ann").set("n", 3).set("action", "play").set("name", "Chart").set("on", "true");
  struct Case {
    const char* id;
    const char* text;
    std::vector<std::string> errors;
  };
  // In `block` the common indent of four goes and the two extra blanks of the second line stay.
  // The reference from loop-a to loop-b and back stops at the second loop-a, so there is one error
  // and the text is `{loop-a}`. The \x bytes are the UTF-8 forms of U+00E9 and U+1F600.
  const Case cases[] = {
      {"plain", "Just text", {}},
      {"spaced", "Leading blanks go, trailing too", {}},
      {"welcome", "Welcome, Ann!", {}},
      {"count", "3 charts", {}},
      {"block", "First line\n  indented line\n\nafter a blank line", {}},
      {"inline-then-block", "Start\ncontinued", {}},
      {"action", "Play Chart", {}},
      {"flag", "on", {}},
      {"quoted", "a \"quote\" \\ \xc3\xa9 \xf0\x9f\x98\x80", {}},
      {"ref", "Just text, again", {}},
      {"nested", "<Ann>", {}},
      {"broken-ref", "{missing-message}", {"unknown message: missing-message"}},
      {"self", "a {self}", {"cyclic reference: self"}},
      {"loop-a", "{loop-a}", {"cyclic reference: loop-a"}},
      {"crlf", "one\ntwo", {}},
      {"crlf2", "x\ny", {}},
      {"last", "z", {}},
  };
  for (const auto& c : cases) {
    auto f = format(b, c.id, &args);
    EXPECT_EQ(f.text, c.text) << c.id;
    EXPECT_EQ(f.errors, c.errors) << c.id;
  }
}

TEST(Fluent, PlainMessagesAreWholeTexts) {
  Bundle b = bundle_of(kCatalog);
  EXPECT_TRUE(b.find("plain")->plain);
  EXPECT_EQ(b.find("plain")->text, "Just text");
  EXPECT_TRUE(b.find("quoted")->plain);  // literals fold into the text
  EXPECT_FALSE(b.find("welcome")->plain);
  EXPECT_EQ(b.find("no-such"), nullptr);
}

TEST(Fluent, MissingArgumentsAndSelectors) {
  Bundle b = bundle_of(kCatalog);
  L10nArgs args;
  args.set("action", "delete");
  struct Case {
    const char* id;
    const L10nArgs* args;
    const char* text;
    std::vector<std::string> errors;
  };
  // With no arguments `action` reports the variable twice: once for the selector, which then falls
  // to the default variant, and once for the placeable inside that variant.
  const Case cases[] = {
      {"welcome", nullptr, "Welcome, {$user}!", {"unknown variable: $user"}},
      {"action", &args, "Other delete", {}},
      {"action", nullptr, "Other {$action}", {"unknown variable: $action", "unknown variable: $action"}},
  };
  for (const auto& c : cases) {
    auto f = format(b, c.id, c.args);
    EXPECT_EQ(f.text, c.text) << c.id;
    EXPECT_EQ(f.errors, c.errors) << c.id;
  }
}

TEST(Fluent, ArgumentsReplaceAndFormatNumbers) {
  L10nArgs args;
  // The second set replaces the first even though the type changes from string to number.
  args.set("x", "first").set("x", 7);
  ASSERT_NE(args.get("x"), nullptr);
  EXPECT_EQ(format_number(*args.get("x")), "7");
  EXPECT_EQ(args.get("y"), nullptr);
  EXPECT_EQ(format_number(ArgValue(2.0)), "2");
  EXPECT_EQ(format_number(ArgValue(-0.5)), "-0.5");
  EXPECT_EQ(format_number(ArgValue(0.1)), "0.1");
  EXPECT_EQ(format_number(ArgValue(1e300)), "1e+300");
  EXPECT_EQ(format_number(ArgValue(std::int64_t{-12})), "-12");
  // A number selects the variant whose key is its text.
  Bundle b = bundle_of("n = { $n ->\n [0] none\n [1.5] one and a half\n*[other] many\n}\n");
  L10nArgs n;
  n.set("n", 0);
  EXPECT_EQ(format(b, "n", &n).text, "none");
  n.set("n", 1.5);
  EXPECT_EQ(format(b, "n", &n).text, "one and a half");
  n.set("n", 2);
  EXPECT_EQ(format(b, "n", &n).text, "many");
}

TEST(Fluent, RefusesWhatIsNotInTheSubset) {
  struct Case {
    const char* text;
    std::size_t line;
    const char* what;
  };
  const Case cases[] = {
      {"a = x\n-term = y\n", 2, "terms are not supported"},
      {"a = { -term }\n", 1, "terms are not supported"},
      {"a = x\n    .attr = y\n", 2, "attributes are not supported"},
      {"a = { b.attr }\n", 1, "attributes are not supported"},
      {"a = { NUMBER($n) }\n", 1, "functions are not supported"},
      {"a = { 5 }\n", 1, "number literals are not supported"},
      {"a =\nb = x\n", 1, "message a has no value"},
      {"a = x\n\nb = y\na = z\n", 4, "message a is defined twice"},
      {"a = { $x ->\n [one] 1\n [two] 2\n}\n", 4, "a select needs a default variant *[...]"},
      {"a = { $x ->\n*[one] 1\n*[two] 2\n}\n", 3, "a select has more than one default variant"},
      {"a = { $x ->\n [one] 1\n [one] 2\n*[other] 3\n}\n", 3, "variant [one] appears twice"},
      {"a = { \"x ->\n [one] 1\n}\n", 1, "unterminated string literal"},
      {"a = { \"\\q\" }\n", 1, "unknown escape \\q"},
      {"a = { \"\\uD800\" }\n", 1, "invalid unicode escape"},
      {"a = { \"x\" -> \n*[a] b\n}\n", 1, "a selector must be a variable"},
      {"a = { $x \n", 2, "expected '}'"},
      {"a = x }\n", 1, "unbalanced '}'"},
      {"  a = x\n", 1, "unexpected indented text"},
      {"a = x\n  [b] y\n", 2, "unexpected '['"},
      {"a x\n", 1, "expected '=' after the message identifier"},
      {"1a = x\n", 1, "expected a message identifier"},
      {"a = { }\n", 1, "expected an expression"},
      {"a = { $x ->\n*[] y\n}\n", 2, "expected a variant key"},
      {"a = { $x ->\n*[b]\n}\n", 2, "variant [b] has no value"},
  };
  for (const auto& c : cases) {
    auto res = parse_resource(c.text);
    ASSERT_FALSE(res.has_value()) << c.text;
    EXPECT_EQ(res.error().message(), fmt::format("line {}: {}", c.line, c.what)) << c.text;
    EXPECT_EQ(res.error().kind(), support::ErrorKind::InvalidData) << c.text;
    const CatalogError* where = res.error().payload<CatalogError>();
    ASSERT_NE(where, nullptr) << c.text;
    EXPECT_EQ(*where, (CatalogError{c.line, c.what})) << c.text;
  }
}

TEST(Fluent, EmptyAndCommentOnlyTextsHaveNoMessages) {
  // The last text starts with a line of blanks only, which must not count as indented text.
  for (const char* text : {"", "\n\n", "# only a comment\n", "   \n# x\n"}) {
    auto res = parse_resource(text);
    ASSERT_TRUE(res.has_value()) << text;
    EXPECT_TRUE(res->messages.empty());
  }
}

}  // namespace
}  // namespace l10n
