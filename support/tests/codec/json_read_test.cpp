/*
 * Reads JSON text into records and checks the resulting values or the exact wording of the errors.
 * Many tests build their input by changing one key of a shared sample object, then compare the
 * start of the message, so that a trailing position need not be spelled out. The cases cover
 * number ranges, missing and null keys, skipped keys, the array form of a record, nesting depth,
 * malformed text and alternatives. The last part covers a record that hands its undeclared keys to
 * a nested record, where the order in which errors are found matters.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include "sample_records.h"
#include "support/json/read.h"

namespace {

using namespace codec_test;
using support::json::read;

// Leaves out `list`, `mode`, `ratio` and `tags`, so a successful read also shows that those four
// may be missing. The helper below searches this text for a quoted key followed directly by a
// colon, so it must stay free of spaces there.
const std::string kSample = R"({"u8":1,"u16":2,"i32":-3,"u32":4,"i64":-5,"f32":0.5,"f64":2.5,"flag":true,)"
                            R"("name":"n","note":null,"beat":[1,2,4]})";

// Replaces (or adds) one key of the sample object.
std::string with(const std::string& key, const std::string& value) {
  // The value is pasted in as it stands, without any check, so callers can insert malformed JSON
  // or even a second key.
  std::string s = kSample;
  const auto at = s.find("\"" + key + "\":");
  // A key the sample lacks goes at the end: the closing brace is dropped, then the key, its value
  // and a new brace are appended.
  if (at == std::string::npos) return s.substr(0, s.size() - 1) + ",\"" + key + "\":" + value + "}";
  // The 3 stands for the two quotes and the colon, so `end` starts at the first character of the
  // old value.
  auto end = at + key.size() + 3;
  int depth = 0;
  // Stops at a comma or closing brace only outside nested containers; for `beat` the commas inside
  // [1,2,4] are passed over. Brackets inside strings would be counted too, so the sample's strings
  // must not contain them.
  while (end < s.size() && !(depth == 0 && (s[end] == ',' || s[end] == '}'))) {
    if (s[end] == '[' || s[end] == '{') ++depth;
    if (s[end] == ']' || s[end] == '}') --depth;
    ++end;
  }
  return s.substr(0, at + key.size() + 3) + value + s.substr(end);
}

// Folds success into the text "ok", so a table can hold both outcomes in one column.
std::string error_of(const std::string& text) {
  auto r = read<Sample>(text);
  return r ? std::string("ok") : r.error().message();
}

TEST(JsonRead, ReadsEveryFieldKind) {
  auto r = read<Sample>(with("tags", R"({"a":"b"})"));
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->u8, 1);
  EXPECT_EQ(r->i32, -3);
  EXPECT_EQ(r->i64, -5);
  EXPECT_EQ(r->f32, 0.5f);
  EXPECT_TRUE(r->flag);
  EXPECT_EQ(r->name, "n");
  EXPECT_FALSE(r->note);
  EXPECT_EQ(r->beat, (Beat{1, 2, 4}));
  // The sample has no `list` key, so this value comes from the record's own initializer.
  EXPECT_EQ(r->list, (std::vector<int32_t>{1, 2}));  // default kept
  EXPECT_EQ(r->tags.at("a"), "b");
}

// The spelling decides, not the value: 12.0 and 1e2 are whole numbers but count as floating point
// and are refused for integer fields. The opposite direction is open, so a float field takes 12.
TEST(JsonRead, IntegersAreToldFromFractionsByTheirText) {
  struct Case {
    const char* key;
    std::string literal;
    const char* expect;  // "ok" or the start of the message
  };
  // Two kinds of overflow are told apart. An integer too large for its field but within the range
  // of a 64-bit float is an "invalid value", as with twenty nines for i64. Beyond that range, as
  // with 1e400 or a 1 followed by 400 zeros, the message is "number out of range" even for a flag
  // or a string. Too small a number is no error: -1e-400 is accepted.
  const Case cases[] = {
      {"i32", "12", "ok"},
      {"i32", "-0", "ok"},
      {"i32", "12.0", "invalid type: floating point `12.0`, expected i32"},
      {"i32", "12.5", "invalid type: floating point `12.5`, expected i32"},
      {"i32", "1e2", "invalid type: floating point `1e2`, expected i32"},
      {"i32", "\"12\"", "invalid type: string \"12\", expected i32"},
      {"i32", "2147483647", "ok"},
      {"i32", "-2147483648", "ok"},
      {"i32", "2147483648", "invalid value: integer `2147483648`, expected i32"},
      {"i32", "-2147483649", "invalid value: integer `-2147483649`, expected i32"},
      {"u8", "255", "ok"},
      {"u8", "256", "invalid value: integer `256`, expected u8"},
      {"u8", "-1", "invalid value: integer `-1`, expected u8"},
      {"u16", "65535", "ok"},
      {"u16", "65536", "invalid value: integer `65536`, expected u16"},
      {"u32", "4294967295", "ok"},
      {"u32", "4294967296", "invalid value: integer `4294967296`, expected u32"},
      {"i64", "-9223372036854775808", "ok"},
      {"i64", "9223372036854775808", "invalid value: integer `9223372036854775808`, expected i64"},
      {"i64", "99999999999999999999", "invalid value: integer `99999999999999999999`, expected i64"},
      {"f32", "12", "ok"},
      {"f32", "1e39", "ok"},  // infinity beyond the 32-bit range
      {"f64", "1e400", "number out of range"},
      // Beyond any 64-bit float: out of range whatever the field expects.
      {"i32", "1e400", "number out of range"},
      {"flag", "-1e400", "number out of range"},
      {"name", "1e400", "number out of range"},
      {"i64", "1" + std::string(400, '0'), "number out of range"},
      {"f64", "-1e-400", "ok"},
      {"f64", "01", "invalid number"},
      {"f64", "1.", "invalid number"},
      // A lone digit takes a short way; whatever follows it must still end the number.
      {"u8", "7", "ok"},
      {"u8", "7.5", "invalid type: floating point `7.5`, expected u8"},
      {"u8", "7e1", "invalid type: floating point `7e1`, expected u8"},
      {"u8", "07", "invalid number"},
      {"u8", "7x", "invalid number"},
      {"i32", "7\"", "invalid number"},
      {"flag", "1", "invalid type: integer `1`, expected a boolean"},
      {"flag", "tru", "expected ident"},
      {"name", "12", "invalid type: integer `12`, expected a string"},
  };
  for (const auto& c : cases) {
    const auto msg = error_of(with(c.key, c.literal));
    // Only as many characters as the expected text has are compared, so the field path and
    // position after it are ignored.
    EXPECT_EQ(msg.substr(0, std::string(c.expect).size()), c.expect) << c.key << " = " << c.literal;
  }
  // The same from a value already held.
  for (const char* key : {"i32", "i64", "flag", "name"}) {
    // Reading into a generic value accepts 1e400; the range error appears only when a record is
    // made from that value. The 19 below is the length of "number out of range".
    auto value = support::json::read_value(with(key, "1e400"));
    ASSERT_TRUE(value) << key;
    auto r = support::json::read_from<Sample>(*value);
    ASSERT_FALSE(r) << key;
    EXPECT_EQ(r.error().message().substr(0, 19), "number out of range") << key;
  }
  // Lone digits and the numbers around them keep their values.
  auto digits = read<std::vector<int>>("[0,7,-0,-7,9,10,1]");
  ASSERT_TRUE(digits) << digits.error().message();
  EXPECT_EQ(*digits, (std::vector<int>{0, 7, 0, -7, 9, 10, 1}));
  auto big = read<Sample>(with("f32", "1e39"));
  ASSERT_TRUE(big);
  // 1e39 fits a 64-bit float but not a 32-bit one, so narrowing gives infinity rather than an
  // error.
  EXPECT_TRUE(std::isinf(big->f32));
}

TEST(JsonRead, PresenceAndNull) {
  struct Case {
    std::string text;
    const char* expect;
  };
  // Null is accepted only where the member is optional. A default stands in for a missing key, not
  // for a null, so `list` and `mode` refuse it. The last case uses the pasted value to give `name`
  // twice, and {"u8":1} reports the first of its many missing fields.
  const Case cases[] = {
      {with("note", "\"x\""), "ok"},
      {with("ratio", "null"), "ok"},
      {with("ratio", "2"), "ok"},
      {with("name", "null"), "invalid type: null, expected a string in `name` of struct Sample"},
      {with("list", "null"), "invalid type: null, expected a sequence in `list` of struct Sample"},
      {with("mode", "null"), "invalid type: null, expected enum Mode in `mode` of struct Sample"},
      {R"({"u8":1})", "missing field `u16` in struct Sample"},
      {with("name", "\"a\",\"name\":\"b\""), "duplicate field `name` in struct Sample"},
  };
  for (const auto& c : cases) {
    const auto msg = error_of(c.text);
    EXPECT_EQ(msg.substr(0, std::string(c.expect).size()), c.expect) << c.text;
  }
  // A missing optional key is none; a missing defaulted key keeps its default.
  std::string no_note = kSample;
  // 12 is the length of ,"note":null with its leading comma; removing that comma too keeps the
  // object well-formed.
  no_note.erase(no_note.find(",\"note\":null"), 12);
  auto r = read<Sample>(no_note);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_FALSE(r->note);
  EXPECT_EQ(r->mode, Mode::Default);
  EXPECT_EQ(read<Sample>(with("ratio", "2"))->ratio, 2.0f);
  EXPECT_FALSE(read<Sample>(with("ratio", "null"))->ratio);
}

TEST(JsonRead, NothingRequiredTakesDefaults) {
  auto r = read<Settings>("{}");
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, Settings{});
  // A variant without data may be written as its bare name or, as here, as an object with that
  // name as its one key and null as the value.
  auto s = read<Settings>(R"({"speed":2,"mode":{"balanced":null}})");
  ASSERT_TRUE(s) << s.error().message();
  EXPECT_EQ(s->speed, 2.0f);
  EXPECT_EQ(s->mode, Mode::Balanced);
  EXPECT_EQ(s->player, "player");
  // Variant names are matched with their case, so "Balanced" is not `balanced`.
  EXPECT_EQ(read<Settings>(R"({"mode":"Balanced"})").error().message(),
            "unknown variant `Balanced`, expected one of `default`, `lowLatency`, `balanced` in `mode` of "
            "struct Settings at line 1 column 9");
  EXPECT_EQ(read<Settings>(R"({"sp\u0065ed":2})")->speed, 2.0f);  // keys match once unescaped
  EXPECT_FALSE(read<Settings>(R"({"speed":1,"sp\u0065ed":2})"));
  EXPECT_FALSE(read<Settings>(R"({"mode":2})"));
  EXPECT_FALSE(read<Settings>(R"({"fxaa":null})"));
}

TEST(JsonRead, UnknownKeysOfAnyShapeAreSkipped) {
  const char* values[] = {"1",
                          "-2.5e3",
                          "\"s\"",
                          "null",
                          "true",
                          "[]",
                          "{}",
                          R"([1,{"a":[null,{"b":"c"}]}])",
                          R"({"name":1,"name":2})",
                          "1e400"};
  // Placing each value twice under the same unknown key shows that repeats of such keys are
  // allowed. The `speed` key that follows proves that the skip ended at exactly the right
  // character. Even 1e400 passes, since a skipped number is not converted.
  for (const char* v : values) {
    auto r = read<Settings>(std::string(R"({"other":)") + v + R"(,"other":)" + v + R"(,"speed":3})");
    ASSERT_TRUE(r) << v << ": " << r.error().message();
    EXPECT_EQ(r->speed, 3.0f);
  }
  // Skipped values must still be well-formed JSON.
  const char* bad[] = {"tru", "[1,]", "[1 2]", "{\"a\"}", "01", "\"\\x\"", "[", "{\"a\":1,}"};
  for (const char* v : bad) EXPECT_FALSE(read<Settings>(std::string(R"({"other":)") + v + "}")) << v;
}

TEST(JsonRead, PositionalForm) {
  // Holds the first eleven of the fifteen elements and leaves the bracket open, so each case can
  // close it or go on with `list`, `mode`, `ratio` and `tags`.
  const std::string head = R"([1,2,-3,4,-5,0.5,2.5,true,"n",null,[1,2,4])";
  struct Case {
    std::string text;
    const char* expect;
  };
  // Only defaulted elements may be missing at the end: stopping after `note` lacks the required
  // `beat`, and nine elements lack `note` itself, which is optional but still has to be given as
  // null. Lengths are reported as found, so one extra element gives 16. Element numbers start at
  // 0, making `name` element 8. Beat is read from an array only and refuses an object.
  const Case cases[] = {
      {head + "]", "ok"},                            // defaulted values left off
      {head + R"(,[7],"balanced",null,{}])", "ok"},  // exact
      {head + R"(,[7],"balanced",null,{},1])", "invalid length 16, expected struct Sample with 15 elements"},
      {R"([1,2,-3,4,-5,0.5,2.5,true,"n",null])",
       "invalid length 10, expected struct Sample with 15 elements"},
      {R"([1,2,-3,4,-5,0.5,2.5,true,"n"])", "invalid length 9, expected struct Sample with 15 elements"},
      {R"([1,2,-3,4,-5,0.5,2.5,true,"n",null,[1,2]])",
       "invalid length 2, expected tuple struct Beat with 3 elements"},
      {R"([1,2,-3,4,-5,0.5,2.5,true,"n",null,[1,2,3,4]])",
       "invalid length 4, expected tuple struct Beat with 3 elements"},
      {R"([1,2,-3,4,-5,0.5,2.5,true,"n",null,{"bar":1}])", "invalid type: map, expected tuple struct Beat"},
      {R"([1,2,-3,4,-5,0.5,2.5,true,7])",
       "invalid type: integer `7`, expected a string in element 8 of struct Sample"},
  };
  for (const auto& c : cases) {
    const auto msg = error_of(c.text);
    EXPECT_EQ(msg.substr(0, std::string(c.expect).size()), c.expect) << c.text;
  }
  auto exact = read<Sample>(head + R"(,[7],"balanced",null,{}])");
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->mode, Mode::Balanced);
  EXPECT_EQ(exact->list, std::vector<int32_t>{7});
  EXPECT_EQ(read<Settings>("[true]")->fxaa, true);
  EXPECT_FALSE(read<Point>(R"([1,2])"));  // a record that collects further keys has no array form
}

// Odd levels are objects and even levels are arrays, so both kinds count towards the depth. The
// innermost level is a closed empty pair, which is why the second loop starts one level further
// out: nested(3) gives {"k":[{}]}.
std::string nested(int levels) {
  std::string s;
  for (int i = 1; i <= levels; ++i) s += i == levels ? (i % 2 ? "{}" : "[]") : (i % 2 ? "{\"k\":" : "[");
  for (int i = levels - 1; i >= 1; --i) s += i % 2 ? "}" : "]";
  return s;
}

TEST(JsonRead, NestingLimit) {
  // 127 levels are the most that can be read; the 128th is refused.
  EXPECT_TRUE(read<Nest>(nested(127)));
  auto r = read<Nest>(nested(128));
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message().find("recursion limit exceeded"), std::string::npos);
  // Skipped values do not count.
  std::string deep(300, '[');
  deep += std::string(300, ']');
  EXPECT_TRUE(read<Settings>(R"({"x":)" + deep + "}"));
}

TEST(JsonRead, TextAroundTheValue) {
  struct Case {
    std::string text;
    const char* expect;
  };
  // Columns count from 1 and count bytes. In the first UTF-8 case the stray byte follows 16
  // others, hence column 17. A byte order mark is not skipped, so it fails where a value should
  // start. The bytes ED A0 80 would encode a surrogate, which UTF-8 does not allow. In the last
  // case the line count moves on at the newline, and column 12 is the opening quote of "fast".
  const Case cases[] = {
      {" \t\r\n{} \n", "ok"},
      {"{} x", "trailing characters at line 1 column 4"},
      {"{}{}", "trailing characters at line 1 column 3"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"", "EOF while parsing a value"},
      {"{\"playerName\":\"a\xC3\"}", "invalid UTF-8 at line 1 column 17"},
      {"{\"playerName\":\"\xED\xA0\x80\"}", "invalid UTF-8"},
      {"{\"playerName\":\"a\x01\"}", "control character"},
      {"{\"playerName\":\"\\ud800\"}", "lone leading surrogate in hex escape"},
      {"{\"playerName\":\"\\x\"}", "invalid escape in `playerName` of struct Settings at line 1 column 17"},
      {"{\"speed\":1,}", "trailing comma"},
      {"{\"speed\" 1}", "expected `:`"},
      {"[true false]", "expected `,` or `]`"},
      {"null", "invalid type: null, expected struct Settings at line 1 column 1"},
      {"{\n  \"speed\": \"fast\"\n}",
       "invalid type: string \"fast\", expected f32 in `speed` of struct Settings at line 2 column 12"},
  };
  for (const auto& c : cases) {
    auto r = read<Settings>(c.text);
    const std::string msg = r ? "ok" : r.error().message();
    EXPECT_EQ(msg.substr(0, std::string(c.expect).size()), c.expect) << c.text;
  }
}

TEST(JsonRead, FurtherKeysAreCollectedAfterTheRequiredCheck) {
  // Keys that Point does not declare go into `values`, wherever they stand among the declared
  // ones. There a repeat replaces the earlier value, while a repeated declared key such as
  // `easing` is an error.
  auto p = read<Point>(R"({"easing":1,"alpha":1,"x":0.5,"alpha":2,"size":3.5})");
  ASSERT_TRUE(p) << p.error().message();
  EXPECT_EQ(p->x, 0.5);
  EXPECT_EQ(p->values.size(), 2u);
  EXPECT_EQ(p->values.at("alpha"), 2.0f);  // the last of a repeated further key
  EXPECT_EQ(read<Point>(R"({"easing":1,"x":0,"alpha":"a"})").error().message(),
            "invalid type: string \"a\", expected f32 in `alpha` of struct Point at line 1 column 27");
  // The bad `alpha` comes first in the text, but the missing `x` is reported: collected keys are
  // converted only once the required ones are known to be there.
  EXPECT_EQ(read<Point>(R"({"easing":1,"alpha":"a"})").error().message().substr(0, 17), "missing field `x`");
  EXPECT_FALSE(read<Point>(R"({"easing":1,"x":0,"easing":2})"));
}

struct Loose {
  // The order of the types is the order of the attempts, so moving one could change which
  // alternative takes an input that fits several.
  std::variant<std::int32_t, std::string, Beat> v;
  static constexpr auto fields() { return support::record("Loose", support::required("v", &Loose::v)); }
};

TEST(JsonRead, AlternativesAreTriedInOrder) {
  EXPECT_EQ(std::get<std::int32_t>(read<Loose>(R"({"v":12})")->v), 12);
  EXPECT_EQ(std::get<std::string>(read<Loose>(R"({"v":"12"})")->v), "12");
  EXPECT_EQ(std::get<Beat>(read<Loose>(R"({"v":[1,2,3]})")->v), (Beat{1, 2, 3}));
  // 12.5 fits none of the three: it is not an integer by its spelling, nor a string, nor an array.
  // The message names no single alternative, and its position is the start of the value.
  auto bad = read<Loose>(R"({"v": 12.5})");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(),
            "data did not match any variant of the alternatives in `v` of struct Loose at line 1 column 7");
}

// An optional value that the array form may also leave off its end: a defaulted field of an
// optional member. A plain optional field must still be given in the array.
struct Offer {
  std::string url;
  std::optional<std::string> digest;
  bool operator==(const Offer&) const = default;
  static constexpr auto fields() {
    return support::record("Offer", support::required("url", &Offer::url),
                           support::defaulted("digest", &Offer::digest));
  }
};
struct StrictOffer {
  std::string url;
  std::optional<std::string> digest;
  static constexpr auto fields() {
    return support::record("StrictOffer", support::required("url", &StrictOffer::url),
                           support::optional("digest", &StrictOffer::digest));
  }
};

TEST(JsonRead, OptionalValueLeftOffTheArrayEnd) {
  const Offer none{"u", std::nullopt}, some{"u", "d"};
  // An empty expectation means the read must fail. `url` is required, so [] fails, and a third
  // element is one more than the record has. A null and a missing `digest` give the same result.
  const std::pair<const char*, std::optional<Offer>> cases[] = {
      {R"({"url":"u"})", none},
      {R"({"url":"u","digest":null})", none},
      {R"(["u"])", none},
      {R"(["u",null])", none},
      {R"(["u","d"])", some},
      {R"({"digest":"d","url":"u"})", some},
      {"[]", std::nullopt},
      {R"(["u","d",1])", std::nullopt},
      {R"({"url":"u","digest":1})", std::nullopt},
  };
  for (const auto& [text, want] : cases) {
    auto r = read<Offer>(text);
    if (!want) {
      EXPECT_FALSE(r) << text;
      continue;
    }
    ASSERT_TRUE(r) << text << ": " << r.error().message();
    EXPECT_EQ(*r, *want) << text;
  }
  // The same array as accepted above fails here, because `digest` is declared optional instead of
  // defaulted.
  EXPECT_NE(read<StrictOffer>(R"(["u"])").error().message().find("invalid length 1"), std::string::npos);
}

}  // namespace

namespace {

// A record whose undeclared keys make a nested record, as a chart's description is kept
// among the keys of the chart's entry.
struct Brief {
  std::string name;
  float level = 0;
  std::optional<std::int32_t> id;
  bool flag = false;
  bool operator==(const Brief&) const = default;
  static constexpr auto fields() {
    using S = Brief;
    // `level` may also be given as `lv`, and either key satisfies the requirement.
    return support::record("Brief", support::required("name", &S::name),
                           support::required("level", &S::level).alias("lv"), support::optional("id", &S::id),
                           support::defaulted("flag", &S::flag));
  }
};
struct Entry {
  Brief info;
  std::string path;
  std::vector<int> list;
  bool operator==(const Entry&) const = default;
  static constexpr auto fields() {
    using S = Entry;
    // `info` has no key of its own in the text: keys other than `path` and `list` are offered to
    // Brief. A key that Brief does not know either, such as `x` in the cases below, is dropped.
    return support::record("Entry", support::rest("info", &S::info), support::required("path", &S::path),
                           support::defaulted("list", &S::list));
  }
};
struct Entries {
  std::vector<Entry> entries;
  static constexpr auto fields() {
    return support::record("Entries", support::required("entries", &Entries::entries));
  }
};

}  // namespace

// The nested record is read as its keys come; what the text gives, value or error, is what
// gathering its keys and reading them after the object gives.
TEST(JsonRead, ARestRecordReadsAsItsKeysComeWithTheGatheredResults) {
  struct Case {
    const char* text;
    std::optional<Entry> value;
    const char* error;
  };
  // Errors of Entry win over those of Brief, even when Brief's come earlier in the text: with
  // `name` given twice and `path` missing, the missing `path` is reported, one column past the
  // closing brace. A repeated outer key is reported at its second value (column 41), but a
  // repeated Brief key at its first (column 9). A field missing from Brief carries no position at
  // all.
  const Case cases[] = {
      {R"({"name":"a","level":1.5,"path":"p"})", Entry{{"a", 1.5f, std::nullopt, false}, "p", {}}, ""},
      // Outer keys first, an alias, an unknown key holding containers, escapes, nulls.
      {R"({"path":"p","x":[1,{"y":[]}],"lv":0.1,"name":"\u00e9t\u00e9","id":null,"flag":true,"list":[1,2]})",
       Entry{{"été", 0.1f, std::nullopt, true}, "p", {1, 2}}, ""},
      {R"({"id":-7,"list":[],"name":"a long name of more than sixteen bytes","path":"p","level":3})",
       Entry{{"a long name of more than sixteen bytes", 3.0f, -7, false}, "p", {}}, ""},
      // Errors, in the order the gathering reading meets them: the entry's own first.
      {R"({"name":"a","level":1,"path":"p","path":"q"})", std::nullopt,
       "duplicate field `path` in struct Entry at line 1 column 41"},
      {R"({"name":"a","name":"b","level":1})", std::nullopt,
       "missing field `path` in struct Entry at line 1 column 34"},
      {R"({"name":"a","name":"b","level":1,"path":"p"})", std::nullopt,
       "duplicate field `name` in struct Brief at line 1 column 9"},
      {R"({"name":"a","path":"p"})", std::nullopt, "missing field `level` in struct Brief"},
      {R"({"name":7,"level":1,"path":"p"})", std::nullopt,
       "invalid type: integer `7`, expected a string in `name` of struct Brief at line 1 column 9"},
      {R"({"name":"a","level":[1],"path":"p"})", std::nullopt,
       "invalid type: sequence, expected f32 in `level` of struct Brief at line 1 column 21"},
      {R"({"name":"a","level":1,"path":"p","list":[true]})", std::nullopt,
       "invalid type: boolean `true`, expected i32 in `list` of struct Entry at line 1 column 42"},
      {R"({"name":"a","level":1,"path":"p",)", std::nullopt,
       "EOF while parsing an object at line 1 column 34"},
  };
  // Messages are compared in full here, so a change in position or wording shows up, unlike in the
  // tables above that match only a prefix.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto one = read<Entry>(c.text);
    if (c.value) {
      ASSERT_TRUE(one) << one.error().message();
      EXPECT_EQ(*one, *c.value);
    } else {
      ASSERT_FALSE(one);
      EXPECT_EQ(one.error().message(), c.error);
    }
  }
  // Many entries in a row, a failing one after them.
  std::string many = R"({"entries":[)";
  // Every piece ends with a comma, so the text is valid only after a final entry is added; with
  // that one the count is 51.
  for (int i = 0; i < 50; ++i) many += R"({"name":"n","level":1,"path":"p"},)";
  auto all = read<Entries>(many + R"({"name":"n","level":1,"path":"p"}]})");
  ASSERT_TRUE(all) << all.error().message();
  EXPECT_EQ(all->entries.size(), 51u);
  // The final entry has no `name`, though the fifty before it do. What was seen for one entry must
  // therefore not carry over to the next, or the gap would go unnoticed.
  auto broken = read<Entries>(many + R"({"level":1,"path":"p"}]})");
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().message(), "missing field `name` in struct Brief");
}
