/*
 * Checks the YAML reader and writer against small records, mostly through tables of texts. Reading
 * tests turn each result into a message and compare its start, which covers value kinds, number
 * forms, duplicate keys and positions. Other tests build documents whose aliases would expand
 * enormously and expect them to be refused. Writing tests compare the exact layout and then read
 * the output back, so quoting and block styles must keep each text unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "sample_records.h"
#include "support/yaml/read.h"
#include "support/yaml/write.h"

namespace {

using namespace codec_test;
namespace yaml = support::yaml;

// All fields are defaulted, so a test document can name just the field it is about. Plain and
// optional members stand side by side because null is accepted for an optional such as id but
// refused for the plain boolean hold.
struct Info {
  std::optional<std::int32_t> id;
  std::string name = "UK";
  float difficulty = 10.0f;
  std::optional<Mode> format;
  std::vector<std::string> tags;
  bool hold = false;
  std::optional<bool> fix;
  std::optional<float> preview_end;
  bool operator==(const Info&) const = default;
  static constexpr auto fields() {
    using S = Info;
    // The names given here are what documents and error messages use, so hold appears as
    // holdPartialCover and fix as useFix.
    return support::record("Info", {.fields = support::Presence::defaulted}, support::field("id", &S::id),
                           support::field("name", &S::name), support::field("difficulty", &S::difficulty),
                           support::field("format", &S::format), support::field("tags", &S::tags),
                           support::field("holdPartialCover", &S::hold), support::field("useFix", &S::fix),
                           support::field("previewEnd", &S::preview_end));
  }
};

// Folds success and failure into one string, so a table can hold either outcome in a single
// column.
std::string error_of(const std::string& text) {
  auto r = yaml::read<Info>(text);
  return r ? "ok" : r.error().message();
}

TEST(YamlRead, EmptyDocumentsReadAsDefaults) {
  for (const char* t : {"", "   \n", "# only a comment\n", "---\n", "--- # c\n...\n", "{}"}) {
    auto r = yaml::read<Info>(t);
    ASSERT_TRUE(r) << t << ": " << r.error().message();
    EXPECT_EQ(*r, Info{}) << t;
  }
  // An explicit null is a value of the wrong kind, unlike a document with no content, which gives
  // the defaults.
  EXPECT_EQ(error_of("null"), "invalid type: null, expected struct Info at line 1 column 1");
  EXPECT_EQ(error_of("~"), "invalid type: null, expected struct Info at line 1 column 1");
  // A sequence fills a record by position. Element 0 is id, hence the complaint about an i32, at
  // column 3 where the item itself starts.
  EXPECT_EQ(error_of("- a\n"),
            "invalid type: string \"a\", expected i32 in element 0 of struct Info at line 1 column 3");
}

TEST(YamlRead, ValueKinds) {
  struct Case {
    const char* text;
    const char* expect;
  };
  // Quotes decide the kind: 12 suits a float field, but '12' is a string and is refused. Of the
  // boolean words, True counts and yes does not. 2147483648 is one more than an i32 holds.
  // Duplicates are errors even for a key the record does not declare, such as other.
  const Case cases[] = {
      {"name: 12", "ok"},
      {"name:", "ok"},
      {"name: [a]", "invalid type: sequence, expected a string in `name` of struct Info at line 1 column 7"},
      {"difficulty: 12", "ok"},
      {"difficulty: -1.5e3", "ok"},
      {"difficulty: .inf", "ok"},
      {"difficulty: abc",
       "invalid type: string \"abc\", expected f32 in `difficulty` of struct Info at line 1 column 13"},
      {"difficulty: '12'", "invalid type: string \"12\", expected f32"},
      {"id: 2147483647", "ok"},
      {"id: 2147483648", "invalid value: integer `2147483648`, expected i32"},
      {"id: 1.5", "invalid type: floating point `1.5`, expected i32"},
      {"id: ~", "ok"},
      {"holdPartialCover: True", "ok"},
      {"holdPartialCover: yes", "invalid type: string \"yes\", expected a boolean"},
      {"holdPartialCover: 'true'", "invalid type: string \"true\", expected a boolean"},
      {"holdPartialCover: null", "invalid type: null, expected a boolean"},
      {"format: balanced", "ok"},
      {"format: \"balanced\"", "ok"},
      {"format: json", "unknown variant `json`, expected one of `default`, `lowLatency`, `balanced`"},
      {"tags: [a, 1, true]", "ok"},
      {"tags: a", "invalid type: string \"a\", expected a sequence"},
      {"tags:\n  - {a: 1}", "invalid type: map, expected a string"},
      {"name: a\nname: b", "duplicate field `name` at line 2 column 1"},
      {"other: 1\nother: 2", "duplicate field `other` at line 2 column 1"},
      {"Name: x\naspectratio: 2", "ok"},
      {"name: a\n---\nname: b",
       "deserializing from YAML containing more than one document is not supported at line 2 column 1"},
      {"name: [a\n", "did not find expected ',' or ']'"},
      {"? [a]\n: 1", "mapping keys must be scalars"},
      {"name: !custom x", "unsupported tag `!custom`"},
  };
  for (const auto& c : cases) {
    const auto msg = error_of(c.text);
    // Only as much of the message as the table gives is compared, so a row may leave out the
    // position.
    EXPECT_EQ(msg.substr(0, std::string(c.expect).size()), c.expect) << c.text;
  }
  // 0x10 is hexadecimal for 16. A number or boolean read into a string keeps its spelling, so 12
  // becomes the text "12" and true the text "true".
  auto r =
      yaml::read<Info>("id: 0x10\nname: 12\ndifficulty: 12\nformat: ~\ntags: [a, 1, true]\nuseFix: false\n");
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->id, 16);
  EXPECT_EQ(r->name, "12");
  EXPECT_EQ(r->difficulty, 12.0f);
  EXPECT_FALSE(r->format);
  EXPECT_EQ(r->tags, (std::vector<std::string>{"a", "1", "true"}));
  EXPECT_EQ(r->fix, false);
  EXPECT_EQ(yaml::read<Info>("name:")->name, "");
  EXPECT_TRUE(std::isinf(yaml::read<Info>("difficulty: -.inf")->difficulty));
}

// A scalar that resolves to a number (by its form or by an explicit tag) is read whole, or
// is an error; it never becomes some other number.
TEST(YamlRead, NumbersReadWholeOrFail) {
  struct Case {
    const char* text;
    const char* expect;
  };
  // The explicit tag makes the scalar a number whatever its form, so the error speaks of an
  // integer or a floating point and not of a string. 1.5abc must not pass as 1.5.
  const Case bad[] = {
      {"difficulty: !!float abc", "invalid value: floating point `abc`, expected f32"},
      {"difficulty: !!float 1.5abc", "invalid value: floating point `1.5abc`, expected f32"},
      {"difficulty: !!int abc", "invalid value: integer `abc`, expected f32"},
      {"id: !!int abc", "invalid value: integer `abc`, expected i32"},
      {"id: !!int ''", "invalid value: integer ``, expected i32"},
      {"id: !!int '-'", "invalid value: integer `-`, expected i32"},
  };
  for (const auto& c : bad) {
    const auto msg = error_of(c.text);
    EXPECT_EQ(msg.substr(0, std::string(c.expect).size()), c.expect) << c.text;
  }
  // Integers beyond 64 bits are still numbers to a float field, in every base.
  const std::pair<const char*, float> wide[] = {
      {"difficulty: 0x10000000000000000", 18446744073709551616.0f},
      {"difficulty: 0o2000000000000000000000", 18446744073709551616.0f},
      {"difficulty: -100000000000000000000", -1e20f},
      {"difficulty: !!float 2.5", 2.5f},
      {"difficulty: !!int 7", 7.0f},
  };
  for (const auto& [text, value] : wide) {
    auto r = yaml::read<Info>(text);
    ASSERT_TRUE(r) << text << ": " << r.error().message();
    EXPECT_EQ(r->difficulty, value) << text;
  }
}

TEST(YamlRead, AliasesResolveWithinCaps) {
  auto r = yaml::read<Info>("name: &n shared\ntags: [*n, *n]\n");
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->tags, (std::vector<std::string>{"shared", "shared"}));
  // Nine levels of ten aliases each: a billion nodes once expanded.
  std::string bomb = "a: &a [x, x, x, x, x, x, x, x, x, x]\n";
  // Each key lists the anchor of the letter before it ten times: b repeats a, c repeats b, and so
  // on up to j. Anchors must come before their aliases, so the order of the letters matters.
  for (char c = 'b'; c <= 'j'; ++c) {
    bomb += std::string(1, c) + ": &" + c + " [";
    for (int i = 0; i < 10; ++i) bomb += std::string(i ? ", *" : "*") + char(c - 1);
    bomb += "]\n";
  }
  auto b = yaml::read<Info>(bomb);
  ASSERT_FALSE(b);
  // None of these keys is a field of Info, so the cap has to hold for content the record would
  // ignore.
  EXPECT_NE(b.error().message().find("expands to more than"), std::string::npos) << b.error().message();
  // Few nodes, but each alias repeats a long text: the copies would take gigabytes.
  std::string wide = "tags: [&t " + std::string(100'000, 'x');
  // 20,000 aliases of a 100,000-byte text would come to about 2 GB, though the document has only
  // some 20,000 nodes and stays well below what a node count alone would stop.
  for (int i = 0; i < 20'000; ++i) wide += ", *t";
  wide += "]\n";
  auto w = yaml::read<Info>(wide);
  ASSERT_FALSE(w);
  EXPECT_NE(w.error().message().find("expands to more than"), std::string::npos) << w.error().message();
  // Repeating a key that long in many small mappings is stopped as early.
  std::string keys = "tags: [&k " + std::string(100'000, 'y') + "]\nother:\n";
  // The space before the colon is needed, as a colon may belong to an alias name and *k: would
  // look for another anchor. Each mapping holds the key once, so no duplicate is involved.
  for (int i = 0; i < 20'000; ++i) keys += "  - {*k : 1}\n";
  EXPECT_FALSE(yaml::read<Info>(keys));
  // An alias without an anchor, then one inside the very node it names, which could never be fully
  // expanded. These lines ask only that reading fails, not for a certain message.
  EXPECT_FALSE(yaml::read<Info>("tags: *missing"));
  EXPECT_FALSE(yaml::read<Info>("a: &a [*a]"));
  EXPECT_FALSE(yaml::read<Info>(std::string(200, '[') + std::string(200, ']')));
}

TEST(YamlWrite, QuotingReadsBack) {
  // Texts that would change or break if written bare: indicator characters, blanks at either end,
  // words and forms that resolve to null, booleans or numbers, control characters and line breaks.
  // Bare, a #b would lose everything from the blank on as a comment.
  const char* texts[] = {":",
                         "#",
                         " leading",
                         "trailing ",
                         "yes",
                         "No",
                         "null",
                         "~",
                         "true",
                         "12",
                         "1.5",
                         "-3",
                         "0x1F",
                         ".inf",
                         "",
                         "a: b",
                         "a #b",
                         "- x",
                         "-",
                         "[x]",
                         "{y}",
                         "'q'",
                         "\"dq\"",
                         "UK Lv.10",
                         "key:",
                         "@at",
                         "`tick",
                         "%p",
                         "!bang",
                         "&amp",
                         "*star",
                         "|pipe",
                         ">gt",
                         "?q",
                         ",comma",
                         "line\nbreak",
                         "tab\tx",
                         "\x01\x7f",
                         "é漢字",
                         "\xC2\x85next",
                         "\xE2\x80\xA8",
                         "<<",
                         "=",
                         "plain text",
                         "1e-45",
                         "a\nb",
                         "a\n",
                         "a\n\n",
                         " lead\nx",
                         "\nfirst empty",
                         "x\n  \n",
                         "tab\n\tx",
                         "\n\nx\n\n\n",
                         "- a\n- b",
                         "# c\nd",
                         "k: v\n---\n...",
                         "cr\r\nlf",
                         "\n",
                         "a\n b\n  c "};
  for (const char* t : texts) {
    Info in;
    in.name = t;
    // The same text is tried as a mapping value and as a list item, which sit at different depths.
    // The x after it shows that a block ending in line breaks does not swallow the next item.
    in.tags = {t, "x"};
    auto out = yaml::write(in);
    ASSERT_TRUE(out) << t;
    auto back = yaml::read<Info>(*out);
    ASSERT_TRUE(back) << t << "\n" << *out << back.error().message();
    EXPECT_EQ(back->name, t) << *out;
    EXPECT_EQ(back->tags, in.tags) << *out;
  }
  // Blanks and dots inside a text need no quotes, but 12 would resolve to a number.
  EXPECT_TRUE(yaml::plain_safe("UK Lv.10"));
  EXPECT_FALSE(yaml::plain_safe("12"));
}

TEST(YamlWrite, LayoutAndRoundTrip) {
  Info in;
  in.id = 7;
  in.difficulty = 1.7777778f;
  in.format = Mode::LowLatency;
  in.tags = {"a", "b c"};
  in.fix = true;
  auto out = yaml::write(in);
  ASSERT_TRUE(out);
  // List items are indented two columns below their key, and an optional without a value is
  // written as null instead of being left out.
  EXPECT_EQ(*out,
            "id: 7\nname: UK\ndifficulty: 1.7777778\nformat: lowLatency\ntags:\n  - a\n  - b c\n"
            "holdPartialCover: false\nuseFix: true\npreviewEnd: null\n");
  // An empty list needs the flow form [], since a key with nothing after it would read as null.
  EXPECT_EQ(*yaml::write(Info{}),
            "id: null\nname: UK\ndifficulty: 10.0\nformat: null\ntags: []\nholdPartialCover: false\n"
            "useFix: null\npreviewEnd: null\n");
  // Texts with line breaks go out as literal blocks, at every depth.
  Info multi;
  multi.name = "two\nlines";
  multi.tags = {" lead\n", "end\n\n"};
  // The block header depends on how the text begins and ends. No final break gives |-, one break
  // needs no sign, and more than one gives |+ to keep them all. A leading blank needs the explicit
  // width in |2, or it would be taken for indentation: the item sits at column 2, two more make 4,
  // and the fifth blank before lead belongs to the text.
  EXPECT_EQ(*yaml::write(multi),
            "id: null\nname: |-\n  two\n  lines\ndifficulty: 10.0\nformat: null\ntags:\n  - |2\n     lead\n"
            "  - |+\n    end\n\nholdPartialCover: false\nuseFix: null\npreviewEnd: null\n");
  // Subnormal, largest and ordinary floats must come back equal, here through an optional field.
  for (float f : {0.1f, 1e-45f, 3.4028235e38f, 0.6f}) {
    in.preview_end = f;
    auto back = yaml::read<Info>(*yaml::write(in));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, in);
  }
  // Nested records and lists of records.
  Sample s;
  s.name = "n";
  s.beat = {1, 2, 3};
  s.tags = {{"k", "v"}};
  s.note = "yes";
  const auto text = yaml::write(s);
  ASSERT_TRUE(text);
  auto back = yaml::read<Sample>(*text);
  ASSERT_TRUE(back) << *text << back.error().message();
  EXPECT_EQ(*back, s);
  std::vector<Settings> list(2);
  list[1].speed = 2;
  auto lt = yaml::write(list);
  ASSERT_TRUE(lt);
  // In a list of records the first field shares the line with the dash, and the others line up
  // under it. The whole number 2 is written as 2.0, which keeps it a floating point.
  EXPECT_EQ(*lt,
            "- fxaa: false\n  speed: 1.0\n  sampleRate: null\n  mode: default\n  playerName: player\n"
            "- fxaa: false\n  speed: 2.0\n  sampleRate: null\n  mode: default\n  playerName: player\n");
  EXPECT_EQ(*yaml::read<std::vector<Settings>>(*lt), list);
}

}  // namespace
