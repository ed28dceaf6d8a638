/*
 * Parses whole pages with a recording factory and checks the error texts, the statement list and
 * the attribute records handed to the factory. Where a value exists only after drawing, the test
 * also renders the page on a fake canvas. The tests rely on the split between the two phases:
 * globals are evaluated while parsing, but `let` and element expressions wait for render.
 */
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/uml/uml.h"
#include "fakes.h"

namespace tarvo::uml {
namespace {

using test::FakeCanvas;
using test::RecordingFactory;

// Gives "<parsed>" when the page is accepted. Some real errors have an empty message, so an empty
// string could not stand for success.
std::string parse_error(std::string_view page) {
  RecordingFactory f;
  auto doc = Uml::parse(page, f);
  return doc ? "<parsed>" : doc.error().message();
}

// The same bad character is reported by whoever meets it: the attribute list after a literal
// ("r(c: true %)"), the expression reader after an operand ("r(r: x %)"), and with an empty
// message between statements. A skipped statement is parsed in full, so "#>if-no-v2 r(" still
// fails. In "global b = a + c" the message names c, since the earlier global a is already known.
TEST(UmlParse, ErrorTexts) {
  const struct {
    std::string_view page, error;
  } cases[] = {
      {"p \"x\"", "expected text"},
      {"p", "expected text"},
      {"r()", "expected attribute name"},
      {"r(x: 1,)", "expected attribute name"},
      {"r(\"x\": 1)", "expected attribute name"},
      {"r(x 1)", "expected Colon"},
      {"r(x: 1 y: 2)", "expected brace or comma, got Ident(\"y\")"},
      {"r(x: 1 : 2)", "expected brace or comma, got Colon"},
      {"r(r: [0, 0, 1, 1]", "expected brace or comma, got end of input"},
      {"r(c: true %)", "expected brace or comma, got invalid character"},
      {"r(c: \"red\"\r)", "expected brace or comma, got invalid character"},
      {"r(r: x %)", "invalid character in expression"},
      {"r(r: )", "expected atom, got RBrace"},
      {"#>pop(x: 1)", "expected element"},
      {"{text}", "expected element"},
      {"\"q\"", "expected element"},
      {"5", "expected element"},
      {"= 1", "expected element"},
      {"%", ""},
      {"r(r: [0, 0, 1, 1]) \r", ""},
      {"foo", "unknown element type: foo"},
      {"P {x}", "unknown element type: P"},
      {"#>if-no-v2 q", "unknown element type: q"},
      {"#>if-no-v2 r(", "expected attribute name"},
      {"global 5", "expected variable name"},
      {"global", "expected variable name"},
      {"let = 1", "expected variable name"},
      {"let x 1", "expected Assign"},
      {"global x", "expected Assign"},
      {"global g = t", "variable not found: t"},
      {"global a = 1 global b = a + c", "variable not found: c"},
      {"#>if", "expected atom"},
      {"r", "missing field `r`"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_error(c.page), c.error) << c.page;
}

TEST(UmlParse, StatementsInSourceOrder) {
  RecordingFactory f;
  auto doc = Uml::parse(R"page(
    # a page
    p {Hello}
    p(x: 1) {World}
    r(r: [0, 0, 1, 1], id: box)
    let w = box.w * 2
    #>if w > 1 #>elif 0 #>else #>fi
    #>tr(dx: 1) #>rot #>mat #>alpha(a: 0.5) #>pop
    img(url: "u", r: [0, 0, 1, 1]) col(cid: 1, r: [0, 0, 1, 1]) btn(r: [0, 0, 1, 1])
  )page",
                        f);
  ASSERT_TRUE(doc) << doc.error().message();
  using K = UmlStatement::Kind;
  std::vector<K> kinds;
  for (const auto& st : doc->statements()) kinds.push_back(st.kind);
  // Transform commands and `let` count as elements; only the four branch markers have kinds of
  // their own. That makes four elements, four markers, then five transforms and three more
  // elements.
  EXPECT_EQ(kinds, (std::vector<K>{K::Element, K::Element, K::Element, K::Element, K::If, K::ElseIf, K::Else,
                                   K::EndIf, K::Element, K::Element, K::Element, K::Element, K::Element,
                                   K::Element, K::Element, K::Element}));
  ASSERT_EQ(f.texts.size(), 2u);
  EXPECT_EQ(f.texts[0].first, "Hello");
  EXPECT_EQ(f.texts[1].first, "World");
  EXPECT_EQ(f.texts[1].second.x.to_source(), "1");
  EXPECT_EQ(doc->statements()[3].element->id(), "w");
  EXPECT_EQ(doc->statements()[4].condition->to_source(), "(w > 1)");
  EXPECT_EQ(f.images.size(), 1u);
  EXPECT_EQ(f.collections.size(), 1u);
  EXPECT_EQ(f.buttons.size(), 1u);

  // `let` gets its value during render, so the page has to be drawn before w can be read. The box
  // is drawn first and is 1 wide, which gives 1 * 2 = 2.
  FakeCanvas canvas;
  auto size = doc->render(canvas, 0, 0, {});
  ASSERT_TRUE(size) << size.error().message();
  EXPECT_EQ(std::get<float>(*doc->get_var("w")), 2.0f);
}

// An action written as an expression is not evaluated: 1 + 2 reaches the button as its printed
// source, "(1 + 2)". Booleans are stricter, and the quoted "true" in the last line is refused.
TEST(UmlParse, AttributeValuesTravelAsText) {
  RecordingFactory f;
  auto doc = Uml::parse(R"page(
    btn(r: [0, 0, 1, 1], action: 1 + 2)
    btn(r: [0, 0, 1, 1], action: y)
    btn(r: [0, 0, 1, 1], action: "open:https://x/?a=(1)")
    btn(r: [0, 0, 1, 1], action: 1, action: 2, id: first, id: second)
    p(ml: true, bl: false) {t}
    p(ml: "true") {t}
  )page",
                        f);
  ASSERT_FALSE(doc);
  EXPECT_EQ(doc.error().message(), "invalid type: string \"true\", expected a boolean");
  // The factory is called as parsing goes along, so the four buttons and the first text are on
  // record even though the page as a whole failed.
  ASSERT_EQ(f.buttons.size(), 4u);
  EXPECT_EQ(f.buttons[0].action, "(1 + 2)");
  EXPECT_EQ(f.buttons[1].action, "y");
  EXPECT_EQ(f.buttons[2].action, "open:https://x/?a=(1)");
  EXPECT_EQ(f.buttons[3].action, "2");
  EXPECT_EQ(f.buttons[3].id, "second");
  ASSERT_EQ(f.texts.size(), 1u);
  EXPECT_TRUE(f.texts[0].second.ml);
  EXPECT_FALSE(f.texts[0].second.bl);
}

TEST(UmlParse, RepeatsInLongAttributeListsReplaceTheEarlierValue) {
  // The first value would fail the read; it must be gone, not merely read before the last.
  std::string page = "btn(action: true, r: [0, 0, 1, 1]";
  // Forty unrelated attributes separate the two `action` values, so the repeat must be found
  // across a long list. Their names mean nothing to a button and must not make the parse fail.
  for (int i = 0; i < 40; ++i) page += fmt::format(", a{}: {}", i, i);
  page += ", action: last, r: [0, 0, 2, 2], id: b)";
  RecordingFactory f;
  auto doc = Uml::parse(page, f);
  ASSERT_TRUE(doc) << doc.error().message();
  ASSERT_EQ(f.buttons.size(), 1u);
  EXPECT_EQ(f.buttons[0].action, "last");
  EXPECT_EQ(f.buttons[0].r.to_source(), "[0, 0, 2, 2]");
  EXPECT_EQ(f.buttons[0].id, "b");
}

// Each "#>if-no-v2" drops one statement, and markers in a row add up: two of them before a, b and
// c drop a and b and leave c. A dropped global is not defined, but a global inside "#>if 0" is,
// because globals take effect at parse time, before conditions are looked at.
TEST(UmlParse, SkippedStatementsAndGlobals) {
  RecordingFactory f;
  auto doc = Uml::parse(R"page(
    #>if-no-v2 p {old}
    p {new}
    #>if-no-v2 #>if-no-v2 p {a} p {b} p {c}
    #>if-no-v2 p {d} #>if-no-v2 p {e} p {f}
    #>if-no-v2 global hidden = 1
    #>if 0 global inside = 2 #>fi
    global b = @btn
    let c = @btn
  )page",
                        f);
  ASSERT_TRUE(doc) << doc.error().message();
  std::vector<std::string> texts;
  for (const auto& t : f.texts) texts.push_back(t.first);
  // Dropped statements are still built (and must be well-formed), so the factory sees them.
  EXPECT_EQ(texts, (std::vector<std::string>{"old", "new", "a", "b", "c", "d", "e", "f"}));
  EXPECT_EQ(f.journal.renders.size(), 0u);
  FakeCanvas canvas;
  auto size = doc->render(canvas, 0, 0, {});
  // The last statement fails because @btn can be read by a global but not while rendering. By then
  // the kept texts are already drawn, so their order can still be checked.
  ASSERT_FALSE(size);
  EXPECT_EQ(size.error().message(), "variable not found: @btn");
  EXPECT_EQ(f.journal.rendered_names(), (std::vector<std::string>{"new", "c", "f"}));
  EXPECT_FALSE(doc->get_var("hidden"));
  EXPECT_EQ(std::get<float>(*doc->get_var("inside")), 2.0f);
  EXPECT_EQ(std::get<ButtonState>(*doc->get_var("b")), ButtonState{});
}

// In the last page the "#" takes the newline with it, so the comment runs on over the line below
// and nothing is left to parse.
TEST(UmlParse, EmptyPages) {
  for (std::string_view page : {"", "   ", "# nothing here\n#", "#\n p {swallowed}"}) {
    RecordingFactory f;
    auto doc = Uml::parse(page, f);
    ASSERT_TRUE(doc) << page;
    EXPECT_TRUE(doc->statements().empty()) << page;
  }
}

// A parser that called itself once per marker would go a hundred thousand calls deep here. Markers
// with nothing behind them are accepted and give an empty page.
TEST(UmlParse, LongRunsOfSkipMarkersParse) {
  std::string page;
  for (int i = 0; i < 100000; ++i) page += "#>if-no-v2\n";
  RecordingFactory f;
  auto only_markers = Uml::parse(page, f);
  ASSERT_TRUE(only_markers);
  EXPECT_TRUE(only_markers->statements().empty());

  // One `let` per marker uses up the whole count, so a count that is off by one would either drop
  // `kept` or let an `a` through.
  for (int i = 0; i < 100000; ++i) page += "let a = 1\n";
  page += "let kept = 2\n";
  auto doc = Uml::parse(page, f);
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->statements().size(), 1u);
  EXPECT_EQ(doc->statements()[0].element->id(), "kept");
}

}  // namespace
}  // namespace tarvo::uml
