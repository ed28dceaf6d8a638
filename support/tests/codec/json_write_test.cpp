/*
 * Checks the JSON writer by exact output and by feeding what it wrote back through the reader.
 * Records from the shared header carry the field lists that both directions use, so a name or
 * value that one side treats differently shows up as a mismatch. Exact comparisons pin key order,
 * escapes and number forms, while the read-back tests pin that no value changes on the way. The
 * last test turns to generic values, which keep number literals as text and can still be read into
 * a record afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sample_records.h"
#include "support/json/read.h"
#include "support/json/value.h"
#include "support/json/write.h"

namespace {

using namespace codec_test;
namespace json = support::json;

Sample full() {
  Sample s;
  s.u8 = 255;
  s.u16 = 65535;
  // 2147483648 does not fit an int, so the smallest value is reached by subtraction from one that
  // does.
  s.i32 = -2147483647 - 1;
  s.u32 = 4294967295u;
  s.i64 = std::numeric_limits<int64_t>::min();
  s.f32 = 0.1f;
  s.f64 = 0.1;
  s.flag = true;
  // JSON demands escapes for the quote, backslash, tab, newline and \x01, while the slash and the
  // non-ASCII letters are expected to stand as they are. The space after \x01 ends the hex escape.
  s.name = "quote \" backslash \\ tab \t nl \n ctl \x01 slash / é 漢";
  s.note = "";
  s.beat = {-1, 0, 1};
  // Differs from the default {1, 2}, so a list lost in writing would read back as two elements.
  s.list = {};
  s.mode = Mode::LowLatency;
  // Rounds to the smallest positive float, about 1.4e-45, for which one digit is enough: 1e-45.
  s.ratio = 1e-45f;
  // std::map orders its keys, so a comes out before k even without sort_keys.
  s.tags = {{"k", "v"}, {"a", "b"}};
  return s;
}

TEST(JsonWrite, ExactCompactForm) {
  auto out = json::write(full());
  ASSERT_TRUE(out) << out.error().message();
  // Fields follow the order of fields(). The float prints as 0.1 and not as 0.10000000149011612,
  // which is what widening it to double first would give.
  EXPECT_EQ(
      *out,
      R"({"u8":255,"u16":65535,"i32":-2147483648,"u32":4294967295,"i64":-9223372036854775808,)"
      R"("f32":0.1,"f64":0.1,"flag":true,)"
      "\"name\":\"quote \\\" backslash \\\\ tab \\t nl \\n ctl \\u0001 slash / é 漢\","
      R"("note":"","beat":[-1,0,1],"list":[],"mode":"lowLatency","ratio":1e-45,"tags":{"a":"b","k":"v"}})");
  // Default values are written out too, and an optional without a value becomes null.
  Settings d;
  EXPECT_EQ(*json::write(d),
            R"({"fxaa":false,"speed":1.0,"sampleRate":null,"mode":"default","playerName":"player"})");
  EXPECT_EQ(*json::write(d, {.sort_keys = true}),
            R"({"fxaa":false,"mode":"default","playerName":"player","sampleRate":null,"speed":1.0})");
}

// ASCII field names are written without a look; the others are still checked as UTF-8
// text, and a mix of both keeps its commas.
struct OddNames {
  std::int32_t plain = 1;
  std::int32_t accented = 2;
  std::int32_t spaced = 3;
  static constexpr auto fields() {
    return support::record("OddNames", support::required("plain", &OddNames::plain),
                           support::required("caf\u00e9", &OddNames::accented),
                           support::required("two words", &OddNames::spaced));
  }
};

TEST(JsonWrite, FieldNamesKeepTheirTextAndCommas) {
  auto out = json::write(OddNames{});
  ASSERT_TRUE(out) << out.error().message();
  EXPECT_EQ(*out, "{\"plain\":1,\"caf\u00e9\":2,\"two words\":3}");
  auto back = json::read<OddNames>(*out);
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_EQ(back->accented, 2);
  EXPECT_EQ(back->spaced, 3);
}

TEST(JsonWrite, ShortestFloatsReadBack) {
  const float floats[] = {0.1f,        1e-45f,     3.4028235e38f, 1.0f,
                          15.0f,       1.7777778f, 0.6f,          -0.0f,
                          1e8f,        1e-7f,      123456.79f,    std::numeric_limits<float>::min(),
                          16777216.0f, 0.3f};
  for (float f : floats) {
    Settings s;
    s.speed = f;
    auto text = json::write(s);
    ASSERT_TRUE(text);
    auto back = json::read<Settings>(*text);
    ASSERT_TRUE(back) << *text;
    // Bits are compared because -0.0f == 0.0f holds, and a lost sign would pass unseen.
    EXPECT_EQ(std::bit_cast<uint32_t>(back->speed), std::bit_cast<uint32_t>(f)) << *text;
  }
  struct Case {
    float f;
    const char* text;
  };
  const Case texts[] = {{1.0f, "1.0"},
                        {15.0f, "15.0"},
                        {0.6f, "0.6"},
                        {1.7777778f, "1.7777778"},
                        {3.4028235e38f, "3.4028235e38"},
                        {1e-45f, "1e-45"},
                        {-2.5f, "-2.5"}};
  for (const auto& c : texts) {
    Settings s;
    s.speed = c.f;
    // The comma closes the match, since 1.0 alone would also be found in 1.05. It is there because
    // mode follows speed.
    EXPECT_NE(json::write(s)->find(std::string("\"speed\":") + c.text + ","), std::string::npos) << c.text;
  }
  const double doubles[] = {0.1, 5e-324, 1.7976931348623157e308, 1e21, 1e-7, 123456789012345680.0, 2.5};
  for (double d : doubles) {
    Sample s = full();
    s.f64 = d;
    auto back = json::read<Sample>(*json::write(s));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->f64, d);
  }
}

TEST(JsonWrite, RoundTripOfEveryFieldKind) {
  const Sample s = full();
  auto text = json::write(s);
  ASSERT_TRUE(text);
  auto back = json::read<Sample>(*text);
  ASSERT_TRUE(back) << back.error().message();
  // Compares member by member through the defaulted operator==.
  EXPECT_EQ(*back, s);
}

// JSON has no literal for NaN or infinity, so the writer must return an error.
TEST(JsonWrite, NonFiniteFloatsAndBadTextAreRefused) {
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()};
  for (float f : bad) {
    Settings s;
    s.speed = f;
    auto r = json::write(s);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message().find("non-finite"), std::string::npos);
  }
  Settings s;
  // 0xC3 opens a two-byte UTF-8 sequence whose second byte never comes.
  s.player = "\xC3";
  EXPECT_FALSE(json::write(s));
}

TEST(JsonValue, KeepsLiteralsAndWritesSorted) {
  auto v = json::read_value(R"({"v":[1,12.0,-0,"s",null,true],"b":{"z":1,"a":2}})");
  ASSERT_TRUE(v) << v.error().message();
  EXPECT_EQ(v->find("v")->as_array()[1].number_text(), "12.0");
  EXPECT_EQ(*json::write(*v), R"({"v":[1,12.0,-0,"s",null,true],"b":{"z":1,"a":2}})");
  // Sorting reaches the nested object as well, but array elements keep their places.
  EXPECT_EQ(*json::write(*v, {.sort_keys = true}), R"({"b":{"a":2,"z":1},"v":[1,12.0,-0,"s",null,true]})");
  // A record read from a held value follows the same rules, with the value's position.
  auto held = json::read_value("{\"speed\": 12.5,\n \"fxaa\": 1}");
  ASSERT_TRUE(held);
  auto r = json::read_from<Settings>(*held);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(),
            "invalid type: integer `1`, expected a boolean in `fxaa` of struct Settings at line 2 column 10");
  // A bare scalar is a whole document. Blanks may follow it, other text may not.
  EXPECT_TRUE(json::read_value("\"lone\""));
  EXPECT_EQ(json::read_value("12 ").value().number_text(), "12");
  EXPECT_FALSE(json::read_value("12 x"));
}

}  // namespace
