// Key aliases, tagged and untagged choices, and the field name a sink sees.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "support/json/read.h"
#include "support/json/write.h"

namespace {

struct Aliased {
  std::string intro;
  std::int32_t n = 0;
  bool operator==(const Aliased&) const = default;
  static constexpr auto fields() {
    using S = Aliased;
    return support::record("Aliased", support::required("intro", &S::intro).alias("description"),
                           support::defaulted("n", &S::n));
  }
};

struct Url {
  std::string text;
  bool operator==(const Url&) const = default;
  // Accepts every text, so a Url fails to read only when the JSON value is not a string.
  static support::Result<Url> from_text(std::string_view t) { return Url{std::string(t)}; }
  std::string to_text() const { return text; }
  static constexpr std::string_view text_expected = "a string";
};

struct Cover : std::variant<std::monostate, Url, std::int32_t> {
  using variant::variant;
  // After the type name, the tags pair with the alternatives by position: Unset with monostate,
  // Online with Url, Number with the integer. Reordering the variant without the tags would change
  // what each tag means.
  static constexpr auto tags = support::tag_names("Cover", "Unset", "Online", "Number");
};

struct Pair {
  std::int32_t a = 0;
  std::string b;
  static constexpr auto fields() {
    return support::record("Pair", {.tuple = true}, support::required("a", &Pair::a),
                           support::required("b", &Pair::b));
  }
};

// The order of the alternatives is the order of preference: the first one that fits the input is
// taken.
struct Either : std::variant<std::string, Pair> {
  using variant::variant;
  static constexpr std::string_view untagged = "Either";
};

// Turns success into "ok", so a read that should have been refused shows up as a plain text
// mismatch.
std::string error_of(support::Result<Aliased> r) { return r ? "ok" : r.error().message(); }

TEST(KeyAlias, EitherKeyFillsTheFieldOnce) {
  EXPECT_EQ(support::json::read<Aliased>(R"({"description":"d"})")->intro, "d");
  EXPECT_EQ(support::json::read<Aliased>(R"({"intro":"i","n":2})")->intro, "i");
  // Writing uses the main key, even for a value that could have been read through the alias.
  EXPECT_EQ(*support::json::write(Aliased{"d", 1}), R"({"intro":"d","n":1})");
  // Both keys fill the same field, so the second counts as a duplicate. Counting from 1, column 28
  // is the opening quote of "i", the value of the second key.
  EXPECT_EQ(error_of(support::json::read<Aliased>(R"({"description":"d","intro":"i"})")),
            "duplicate field `intro` in struct Aliased at line 1 column 28");
  // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
  // reported position open.
  EXPECT_EQ(error_of(support::json::read<Aliased>(R"({"n":1})")).rfind("missing field `intro`", 0), 0u);
}

TEST(TaggedChoice, Forms) {
  struct Case {
    const char* json;
    int index;  // -1: refused
  };
  // A choice is an object with exactly one known tag. The bare string form works for Unset, which
  // has no payload, but not for Online, which needs one; the payload of Unset may only be null.
  const std::vector<Case> cases = {
      {R"("Unset")", 0},
      {R"({"Unset":null})", 0},
      {R"({"Online":"u"})", 1},
      {R"({"Number":3})", 2},
      {R"("Online")", -1},
      {R"({"Online":"u","Unset":null})", -1},
      {R"({"Other":"u"})", -1},
      {R"({"Unset":1})", -1},
      {R"({})", -1},
      {R"(3)", -1},
      {R"({"Number":"x"})", -1},
  };
  for (const Case& c : cases) {
    auto r = support::json::read<Cover>(c.json);
    if (c.index < 0) {
      EXPECT_FALSE(r) << c.json;
      continue;
    }
    ASSERT_TRUE(r) << c.json << ": " << r.error().message();
    EXPECT_EQ(int(r->index()), c.index) << c.json;
  }
  // A default Cover holds monostate. Of the two forms that read as Unset, the bare string is the
  // one written.
  EXPECT_EQ(*support::json::write(Cover{}), R"("Unset")");
  EXPECT_EQ(*support::json::write(Cover{Url{"u"}}), R"({"Online":"u"})");
  EXPECT_EQ(*support::json::write(std::vector<Cover>{Cover{std::int32_t(3)}}), R"([{"Number":3}])");
}

TEST(UntaggedChoice, FirstFitOrItsOwnMessage) {
  auto text = support::json::read<Either>(R"("x")");
  ASSERT_TRUE(text);
  EXPECT_EQ(std::get<std::string>(*text), "x");
  auto pair = support::json::read<Either>(R"([1,"b"])");
  ASSERT_TRUE(pair);
  EXPECT_EQ(std::get<Pair>(*pair).b, "b");
  // Fits neither alternative: it is not a string, and Pair lacks its second element. The message
  // must name Either, not the alternative that failed last.
  auto none = support::json::read<Either>(R"([1])");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message().rfind("data did not match any variant of untagged enum Either", 0), 0u)
      << none.error().message();
}

// A codec that writes the name of the field it is written under.
struct Spy {};

}  // namespace

// A specialisation has to stand in a namespace that encloses the template, so the unnamed
// namespace closes before it and opens again after it. It must also come before the first use of
// the codec for Spy.
template <>
struct support::codec::Codec<Spy> {
  // Steps over the value, whatever it is, and passes on whether that worked.
  static bool read(Source& s, Cursor& c, Spy&) { return s.skip(c); }
  static void write(Sink& k, const Spy&) { k.string(k.field()); }
};

namespace {

struct Spied {
  Spy first;
  std::vector<Spy> second;
  static constexpr auto fields() {
    return support::record("Spied", support::required("first", &Spied::first),
                           support::required("second", &Spied::second));
  }
};

// List elements have no key of their own, so both elements see the name of the field that holds
// the list.
TEST(SinkField, NamesTheFieldBeingWritten) {
  EXPECT_EQ(*support::json::write(Spied{{}, {Spy{}, Spy{}}}),
            R"({"first":"first","second":["second","second"]})");
}

}  // namespace
