/*
 * Checks how an error gathers context on its way up and how it is read back. Layers are added
 * innermost first, while the text, the cause numbers and the typed lookup all start from the
 * outermost. The small parsing functions call one another, so a failure in the deepest one returns
 * through TRY at each level and picks up context where a caller adds it. The remaining tests cover
 * what must survive that trip (kind, payload, typed layers) and how Result copies and converts.
 */
#include <gtest/gtest.h>

#include <optional>

#include "support/error.h"

using support::Error;
using support::ErrorKind;
using support::Result;

TEST(Error, DisplayShowsCausesOutermostFirst) {
  struct Case {
    std::vector<std::string> layers;  // innermost first
    std::string display;
    std::string one_line;
  };
  // A single cause is printed without a number; two or more are numbered from 0, and the outermost
  // layer is the headline, not a cause. The one-line form joins the same layers with ": " and
  // leaves line breaks inside a layer as they are.
  const Case cases[] = {
      {{"file not found"}, "file not found", "file not found"},
      {{"file not found", "failed to load chart"},
       "failed to load chart\n\nCaused by:\n    file not found",
       "failed to load chart: file not found"},
      {{"eof", "bad json", "failed to load chart"},
       "failed to load chart\n\nCaused by:\n    0: bad json\n    1: eof",
       "failed to load chart: bad json: eof"},
      // Continuation lines line up under the first line of their cause.
      {{"line one\nline two", "outer"},
       "outer\n\nCaused by:\n    line one\n    line two",
       "outer: line one\nline two"},
      {{"a\nb", "mid", "outer"}, "outer\n\nCaused by:\n    0: mid\n    1: a\n       b", "outer: mid: a\nb"},
  };
  for (const auto& c : cases) {
    Error e(c.layers.front());
    // The first layer is the error itself, so wrapping starts at index 1. Layers {eof, bad json,
    // failed to load chart} end with "eof" as root cause and "failed to load chart" as message.
    for (std::size_t i = 1; i < c.layers.size(); ++i) e.context(c.layers[i]);
    EXPECT_EQ(e.display(), c.display);
    EXPECT_EQ(e.one_line(), c.one_line);
    EXPECT_EQ(fmt::format("{}", e), c.one_line);
    EXPECT_EQ(e.message(), c.layers.back());
    EXPECT_EQ(e.root_cause(), c.layers.front());
  }
}

TEST(Error, ElevenCausesKeepTheirNumbersAligned) {
  Error e("c10");
  // Counting down makes each text match its printed number, since the layer added last comes
  // first: c0 is wrapped just before "top" and becomes cause 0, and c10 becomes cause 10. The
  // two-digit number takes one space less of indent, so the colons line up.
  for (int i = 9; i >= 0; --i) e.context(fmt::format("c{}", i));
  e.context("top");
  auto text = e.display();
  EXPECT_NE(text.find("\n    0: c0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n   10: c10"), std::string::npos) << text;
}

namespace {
Result<int> parse_digit(char c) {
  if (c < '0' || c > '9') return support::failf(ErrorKind::InvalidData, "not a digit: {:?}", c);
  return c - '0';
}
// Needs at least two characters: at() throws std::out_of_range on a shorter string instead of
// giving an error Result. Characters after the second are ignored. "42" gives 4 * 10 + 2 = 42.
Result<int> parse_pair(std::string_view s) {
  int a = TRY(parse_digit(s.at(0)));
  // Only the second digit has a context of its own, so "x2" would fail with just the "reading"
  // layer above "not a digit".
  int b = TRY(with_context(parse_digit(s.at(1)), "second digit"));
  return a * 10 + b;
}
Result<void> check_pair(std::string_view s) {
  // The callable is used here so that the text is formatted only when the pair fails to parse.
  int v = TRY(with_context(parse_pair(s), [&] { return fmt::format("reading {:?}", s); }));
  // This failure starts after the wrapped call has succeeded, so it carries no "reading" layer:
  // "00" displays as plain "zero".
  if (v == 0) return support::fail("zero");
  return {};
}
Result<std::string> describe(std::string_view s) {
  // TRY hands the error on although the value types differ, void here and a string in the caller's
  // result.
  TRY(check_pair(s));
  return std::string("ok");
}
}  // namespace

TEST(Error, TryPropagatesThroughThreeLevels) {
  EXPECT_EQ(describe("42"), Result<std::string>("ok"));

  // The 4 parses, then 'x' fails in parse_digit, gains "second digit" in parse_pair and the
  // "reading" layer in check_pair. describe adds nothing.
  auto bad = describe("4x");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().display(),
            "reading \"4x\"\n\nCaused by:\n    0: second digit\n    1: not a digit: 'x'");
  EXPECT_EQ(bad.error().kind(), ErrorKind::InvalidData);  // kind survives the layers

  auto zero = describe("00");
  ASSERT_FALSE(zero);
  EXPECT_EQ(zero.error().display(), "zero");
  EXPECT_EQ(zero.error().kind(), ErrorKind::Other);
}

TEST(Error, ContextMessageIsBuiltOnlyOnFailure) {
  int calls = 0;
  auto ok = with_context(Result<int>(1), [&] {
    ++calls;
    return std::string("never");
  });
  EXPECT_EQ(ok.value(), 1);
  EXPECT_EQ(calls, 0);
}

namespace {
struct CompileLog {
  int stage = 0;
  std::string text;
  bool operator==(const CompileLog&) const = default;
};
}  // namespace

TEST(Error, TypedPayloadTravelsWithTheErrorThroughTry) {
  auto compile = []() -> Result<int> {
    // The payload is attached before any context exists, so finding it later under "building the
    // pipeline" shows that wrapping keeps it.
    return std::unexpected(Error("shader failed", ErrorKind::InvalidData).attach(CompileLog{2, "bad"}));
  };
  auto build = [&]() -> Result<std::string> {
    TRY(with_context(compile(), "building the pipeline"));
    return std::string("never");
  };
  auto r = build();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "building the pipeline");
  ASSERT_NE(r.error().payload<CompileLog>(), nullptr);
  EXPECT_EQ(*r.error().payload<CompileLog>(), (CompileLog{2, "bad"}));
  EXPECT_EQ(r.error().payload<std::string>(), nullptr);  // asked for the wrong type

  // Equality looks at the payload too, so tests can compare whole errors.
  const support::Error plain("shader failed", ErrorKind::InvalidData);
  // Each attach works on a fresh copy, which leaves plain without a payload for the last
  // comparison. The two copies differ only in stage, 2 against 1.
  auto same = Error(plain).attach(CompileLog{2, "bad"});
  auto other = Error(plain).attach(CompileLog{1, "bad"});
  EXPECT_EQ(same, compile().error());
  EXPECT_NE(other, compile().error());
  EXPECT_NE(plain, compile().error());
}

// Result derives from std::expected: copies must copy the result, not build a value from
// it (a bool or an optional could be made from the result itself).
TEST(Error, ResultCopiesAndConvertsAsExpectedDoes) {
  // False is the telling value: a bool made from the result itself would be true, because the
  // result holds a value.
  Result<bool> no = false;
  Result<bool> copy = no;
  ASSERT_TRUE(copy.has_value());
  EXPECT_FALSE(*copy);

  // The outer result holds a value either way; only the inner optional, which must stay empty,
  // shows whether the result was copied or wrapped.
  Result<std::optional<int>> none = std::optional<int>();
  Result<std::optional<int>> none_copy(none);
  ASSERT_TRUE(none_copy.has_value());
  EXPECT_FALSE(none_copy->has_value());

  std::expected<int, support::Error> plain = 3;
  Result<int> from_plain = plain;
  EXPECT_EQ(from_plain, Result<int>(3));
  from_plain = support::fail("gone");
  EXPECT_EQ(from_plain.error().message(), "gone");
}

namespace {
struct Code {
  std::string text;
  bool operator==(const Code&) const = default;
};
// Has no data, so finding its layer is all it can tell.
struct Marker {};
}  // namespace

// A caller looks for a typed layer anywhere in the chain: the outermost one of its type
// wins, other typed and plain layers above it are passed.
TEST(Error, TypedLayersAreFoundPastOtherLayers) {
  Error e("request failed (HTTP 401): no");
  EXPECT_EQ(support::find_layer<Code>(e), nullptr);

  // The two Code layers have a plain one between them and two more layers end up above, so the
  // lookup must walk past both kinds and still stop at OUTER.
  e.context_with("ErrorCode(INNER)", Code{"INNER"});
  e.context("plain");
  e.context_with("ErrorCode(OUTER)", Code{"OUTER"});
  e.context_with("refresh token is no longer valid", Marker{});
  e.context("failed to load");

  ASSERT_NE(support::find_layer<Code>(e), nullptr);
  EXPECT_EQ(support::find_layer<Code>(e)->text, "OUTER");
  EXPECT_NE(support::find_layer<Marker>(e), nullptr);
  EXPECT_EQ(e.chain(), (std::vector<std::string_view>{"failed to load", "refresh token is no longer valid",
                                                      "ErrorCode(OUTER)", "plain", "ErrorCode(INNER)",
                                                      "request failed (HTTP 401): no"}));

  // Copies keep the layers; a value in another layer makes the errors differ.
  Error copy = e;
  EXPECT_EQ(copy, e);
  EXPECT_EQ(support::find_layer<Code>(copy)->text, "OUTER");
  Error other("request failed (HTTP 401): no");
  other.context_with("ErrorCode(INNER)", Code{"INNER"}).context("plain");
  // The message is the same as in e and only the stored Code differs, so the chains compare equal
  // while the errors do not.
  other.context_with("ErrorCode(OUTER)", Code{"ELSE"});
  other.context_with("refresh token is no longer valid", Marker{}).context("failed to load");
  EXPECT_EQ(other.chain(), e.chain());
  EXPECT_FALSE(other == e);
}
