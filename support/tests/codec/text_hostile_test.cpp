// Texts made by hand against the YAML and JSON readers, as an attacker would make them:
// each row must fail with a short message, in well under a second, with peak memory in
// proportion to the text.

#include <gtest/gtest.h>

#include <string>

#include "codec/sample_records.h"
#include "support/json/read.h"
#include "support/testing/cost.h"
#include "support/testing/plain_text.h"
#include "support/utf8_text.h"
#include "support/yaml/read.h"

using codec_test::Point;
using codec_test::Sample;
using codec_test::Settings;

namespace {

constexpr std::uint64_t MiB = 1 << 20;

std::string repeat(const std::string& part, std::size_t n) {
  std::string out;
  out.reserve(part.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += part;
  return out;
}

std::string numbered_keys(std::size_t n) {
  std::string out = "{";
  for (std::size_t i = 0; i < n; ++i) out += fmt::format("{}k{}: 0", i ? ", " : "", i);
  return out + "}";
}

struct Row {
  std::string name;
  std::string text;
  std::string (*read)(const std::string&);
  std::string message_start;  // the error message begins with this
};

template <class T>
std::string yaml_error(const std::string& text) {
  auto r = support::yaml::read<T>(text);
  return r ? "ok" : r.error().message();
}
template <class T>
std::string json_error(const std::string& text) {
  auto r = support::json::read<T>(text);
  return r ? "ok" : r.error().message();
}

}  // namespace

TEST(HostileText, EveryReaderEndsQuicklyWithAShortMessage) {
  const std::string key(5 * MiB, 'k');
  const std::string value(5 * MiB, 'v');
  const std::vector<Row> rows = {
      {"YAML sequence of 2 million items", "[" + repeat("0,", 2'000'000) + "0]", yaml_error<Settings>,
       "document expands to more than 100000 nodes"},
      {"YAML mapping of 500,000 keys", numbered_keys(500'000), yaml_error<Settings>,
       "document expands to more than 100000 nodes"},
      {"YAML key of 5 MB given twice", "? " + key + "\n: 1\n? " + key + "\n: 2\n", yaml_error<Settings>,
       "duplicate field `" + std::string(64, 'k') + "\u2026`"},
      {"YAML value of 5 MB for a number", "speed: " + value + "\n", yaml_error<Settings>,
       "invalid type: string \"" + std::string(64, 'v') + "\u2026\", expected f32"},
      {"JSON value of 5 MB for a number", R"({"speed":")" + value + R"("})", json_error<Settings>,
       "invalid type: string \"" + std::string(64, 'v') + "\u2026\", expected f32"},
      {"JSON key of 5 MB with a wrong value", R"({"easing":1,"x":0,")" + key + R"(":"a"})", json_error<Point>,
       "invalid type: string \"a\", expected f32 in `" + std::string(64, 'k') + "\u2026` of struct Point"},
      {"JSON integer of 5 million digits", R"({"fxaa":)" + std::string(5 * MiB, '7') + "}",
       json_error<Settings>, "number out of range"},
  };
  for (const Row& row : rows) {
    auto cost = support::testing::measure_in_child([&] { return row.read(row.text); });
    ASSERT_TRUE(cost.finished) << row.name;
    EXPECT_EQ(cost.outcome.substr(0, row.message_start.size()), row.message_start) << row.name;
    EXPECT_LT(cost.outcome.size(), 300u) << row.name;
    EXPECT_LT(cost.cpu_seconds, support::testing::cpu_bound(1.0)) << row.name;
    EXPECT_LT(cost.peak_bytes, support::testing::peak_bound(row.text.size())) << row.name;
  }
}

TEST(HostileText, ExcerptsCutOnCharacterBoundaries) {
  using support::escaped_excerpt;
  EXPECT_EQ(escaped_excerpt(std::string(64, 'a')), std::string(64, 'a'));
  EXPECT_EQ(escaped_excerpt(std::string(65, 'a')), std::string(64, 'a') + "\u2026");
  // 70 two-byte characters: 64 of them are kept whole.
  EXPECT_EQ(escaped_excerpt(repeat("\u00e9", 70)), repeat("\u00e9", 64) + "\u2026");
  EXPECT_EQ(escaped_excerpt(""), "");
  // An escaped byte counts as one character of the input.
  EXPECT_EQ(escaped_excerpt(std::string(70, '\x01'), 3), "\\x01\\x01\\x01\u2026");
}

// Whatever bytes come in, the excerpt is valid UTF-8 without a control character, and
// printable text stands as it is.
TEST(HostileText, ExcerptsEscapeWhatIsNoPrintableText) {
  using namespace std::string_literals;
  const struct {
    std::string bytes;
    std::string quoted;
  } cases[] = {
      {"data", "data"},
      {"\xff\x1b[2", "\\xFF\\x1B[2"},
      {"ISF\0"s, "ISF\\x00"},
      {"\x7f\t\n\r", "\\x7F\\x09\\x0A\\x0D"},
      {"a\"b\\c", "a\\\"b\\\\c"},
      {"caf\u00e9 \u97f3\u697d \U0001F3B5", "caf\u00e9 \u97f3\u697d \U0001F3B5"},
      // A C1 control and a right-to-left override are well-formed, but not printable.
      {"\u009b2J\u202e", "\\xC2\\x9B2J\\xE2\\x80\\xAE"},
      // Overlong, surrogate, truncated and stray continuation bytes.
      {"\xc0\x80\xed\xa0\x80\xe2\x82", "\\xC0\\x80\\xED\\xA0\\x80\\xE2\\x82"},
  };
  for (const auto& c : cases) {
    const std::string quoted = support::escaped_excerpt(c.bytes);
    EXPECT_EQ(quoted, c.quoted);
    EXPECT_TRUE(support::testing::is_plain_text(quoted));
  }
}

// A key or value the record readers quote in an error comes out escaped.
TEST(HostileText, RecordErrorsQuoteKeysEscaped) {
  const struct {
    std::string_view text;
    std::string_view quoted;
  } cases[] = {
      {R"({"mode": "x\u001b[2J"})", "x\\x1B[2J"},
      {"mode: \"x\\0\"\n", "x\\x00"},
      {"mode: \"\\u009b\\u202e\"\n", "\\xC2\\x9B\\xE2\\x80\\xAE"},
      {"\"a\\x07\": 1\n\"a\\x07\": 2\n", "a\\x07"},
  };
  for (const auto& c : cases) {
    auto r = c.text.starts_with("{") ? support::json::read<Settings>(c.text)
                                     : support::yaml::read<Settings>(c.text);
    ASSERT_FALSE(r) << c.text;
    const std::string message = r.error().one_line();
    EXPECT_NE(message.find(c.quoted), std::string::npos) << message;
    EXPECT_TRUE(support::testing::is_plain_text(message));
  }
}

// A generic value holds at most about eight times its text: many small values (wide) and
// long chains of one-element arrays (deep) fail with "document too large" while the reader
// stays within that, and an ordinary service answer of records still reads whole.
TEST(HostileText, GenericValuesHoldAtMostEightTimesTheirText) {
  std::string answer = "{\"results\":[";
  for (int i = 0; answer.size() < 4 * MiB; ++i)
    answer += fmt::format(
        "{}{{\"id\":{},\"name\":\"Song number {}\",\"level\":\"IN Lv.13\",\"difficulty\":13.7,"
        "\"file\":\"https://files.example.org/chart/{:08x}.zip\",\"ranked\":true,\"rating\":4.25,"
        "\"tags\":[\"tag{}\",\"tag\"],\"created\":\"2024-05-17T12:34:56.789Z\",\"updated\":null}}",
        i ? "," : "", i, i * 7, i * 13, i % 50);
  answer += "]}";
  const std::string chain = repeat("[", 900) + repeat("]", 900);
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"wide: empty arrays", "[" + repeat("[],", 8 * MiB) + "[]]"},
      {"wide: zeros", "[" + repeat("0,", 8 * MiB) + "0]"},
      {"wide: empty objects", "[" + repeat("{},", 8 * MiB) + "{}]"},
      {"deep: chains of one-element arrays", "[" + repeat(chain + ",", 8 * MiB / chain.size()) + chain + "]"},
      {"an ordinary service answer", answer},
  };
  for (const auto& [name, text] : rows) {
    SCOPED_TRACE(name);
    auto cost = support::testing::measure_in_child([&] {
      auto v = support::json::read_value(text);
      return v ? std::string("ok") : v.error().message();
    });
    ASSERT_TRUE(cost.finished);
    if (text == answer)
      EXPECT_EQ(cost.outcome, "ok");
    else
      EXPECT_EQ(cost.outcome.substr(0, 18), "document too large") << cost.outcome;
    EXPECT_LT(cost.peak_bytes, support::testing::sanitizer_memory_factor * (8 * text.size() + 16 * MiB));
  }
}
