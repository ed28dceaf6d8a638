// The info.yml form of the chart description: reading, writing, round trips, saving.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "chart/info.h"
#include "info/info_cases.h"
#include "log/testing/test_util.h"

using namespace engine;
using namespace chart;
using testing::HasSubstr;

namespace {

// Turns an expected timestamp into a value for the tests below. A text that does not parse is a
// non-fatal failure, and the test goes on with a default time. The error is only looked at when
// the check fails, because the streamed message is not evaluated otherwise.
support::UtcTime date(std::string_view text) {
  auto d = support::UtcTime::parse_rfc3339(text);
  EXPECT_TRUE(d) << text << ": " << d.error().message();
  return d.value_or(support::UtcTime{});
}

// The exact text written for a default record. It is compared as a whole, so a new key, a changed
// default or another key order has to be made here too. Optional fields without a value appear as
// null, while an empty text is written as a quoted empty string.
constexpr std::string_view kDefaultText =
    "id: null\n"
    "uploader: null\n"
    "name: UK\n"
    "difficulty: 10.0\n"
    "level: UK Lv.10\n"
    "charter: UK\n"
    "composer: UK\n"
    "illustrator: UK\n"
    "chart: chart.json\n"
    "format: null\n"
    "music: song.mp3\n"
    "illustration: background.png\n"
    "unlockVideo: null\n"
    "previewStart: 0.0\n"
    "previewEnd: null\n"
    "aspectRatio: 1.7777778\n"
    "backgroundDim: 0.6\n"
    "lineLength: 6.0\n"
    "offset: 0.0\n"
    "tip: null\n"
    "tags: []\n"
    "intro: \"\"\n"
    "holdPartialCover: false\n"
    "noteUniformScale: false\n"
    "forceAspectRatio: false\n"
    "useRpe170Speed: null\n"
    "useAttachUiFix: null\n"
    "created: null\n"
    "updated: null\n"
    "chartUpdated: null\n";

// Checks the defaults in memory on their own. The reading table states only changes to the default
// record, so a default that changed by mistake would not show there.
TEST(ChartInfoYaml, DefaultValues) {
  const ChartInfo d;
  EXPECT_EQ(d.name, "UK");
  EXPECT_EQ(d.level, "UK Lv.10");
  EXPECT_EQ(d.difficulty, 10.0f);
  EXPECT_EQ(d.aspect_ratio, 1.7777778f);
  EXPECT_EQ(d.background_dim, 0.6f);
  EXPECT_EQ(d.line_length, 6.0f);
  EXPECT_EQ(d.chart, "chart.json");
  EXPECT_EQ(d.music, "song.mp3");
  EXPECT_EQ(d.illustration, "background.png");
  // These fields are optionals, so the test is for presence and not for the value held: a
  // use_rpe_170_speed set to false would fail here as well.
  EXPECT_FALSE(d.format || d.id || d.uploader || d.preview_end || d.use_rpe_170_speed || d.created);
  EXPECT_TRUE(d.tags.empty() && d.intro.empty());
}

// Every reading rule, each as one document and the change it makes to the default (or
// the error it gives).
TEST(ChartInfoYaml, ReadingTable) {
  // A row that expects an error has no change to make and gives only part of the message. Values
  // are checked after conversion: 1e39 is beyond the float range and counts as not finite, and
  // 1e-50 becomes 0, which aspectRatio refuses but lineLength accepts. Dates are checked in UTC:
  // 0000-01-01T00:30:00+01:00 is 23:30 of the day before year 0000, and 9999-12-31T23:30:00-01:00
  // is already in year 10000, so both are refused although their written years are in range.
  const auto none = [](ChartInfo&) {};
  chart::testing_info::run_cases(
      {
          // Nothing there: the full default.
          {"", none, ""},
          {"   \n\n", none, ""},
          {"# only a comment\n# and another\n", none, ""},
          {"---\n", none, ""},
          {"--- # marker\n...\n", none, ""},
          {"{}", none, ""},
          // Unknown keys (other case included) are skipped with their values.
          {"Name: x\naspectratio: 2\nother: {a: [1, 2]}\n", none, ""},
          {"name: Foo\n", [](ChartInfo& i) { i.name = "Foo"; }, ""},
          {"name:\n", [](ChartInfo& i) { i.name = ""; }, ""},
          {"level: 12\n", [](ChartInfo& i) { i.level = "12"; }, ""},  // a text is any scalar as written
          {"name: 0x1F\ncharter: ~\n", [](ChartInfo& i) { i.name = "0x1F", i.charter = "~"; }, ""},
          {"difficulty: 12\n", [](ChartInfo& i) { i.difficulty = 12.0f; }, ""},
          {"format: kvl\n", [](ChartInfo& i) { i.format = ChartFormat::Kvl; }, ""},
          {"format: \"vbk\"\n", [](ChartInfo& i) { i.format = ChartFormat::Vbk; }, ""},
          {"format: null\n", none, ""},
          {"format: ~\n", none, ""},
          {"format:\n", none, ""},
          {"format: KVL\n", none, "unknown variant `KVL`, expected one of `rpe`, `pec`, `kvl`, `vbk`"},
          {"format: json\n", none, "unknown variant `json`, expected one of `rpe`, `pec`, `kvl`, `vbk`"},
          {"format: [kvl]\n", none, "invalid type: sequence"},
          {"useRpe170Speed: false\n", [](ChartInfo& i) { i.use_rpe_170_speed = false; }, ""},
          {"useAttachUiFix: TRUE\nholdPartialCover: True\n",
           [](ChartInfo& i) { i.use_attach_ui_fix = true, i.hold_partial_cover = true; }, ""},
          {"useRpe170Speed: yes\n", none, "invalid type"},
          {"holdPartialCover: \"true\"\n", none, "invalid type"},
          {"id: 7\nuploader: -2147483648\n", [](ChartInfo& i) { i.id = 7, i.uploader = INT32_MIN; }, ""},
          {"id: 2147483648\n", none, "expected i32"},
          {"id: 1.0\n", none, "invalid type: floating point `1.0`, expected i32"},
          {"tags: [a, 1, true]\n", [](ChartInfo& i) { i.tags = {"a", "1", "true"}; }, ""},
          {"tags: {a: b}\n", none, "invalid type: map, expected a sequence"},
          {"name: [a]\n", none, "invalid type: sequence, expected a string"},
          {"difficulty: hard\n", none, "invalid type: string \"hard\", expected f32"},
          {"offset: 1\noffset: 2\n", none, "duplicate field `offset`"},
          {"name: &n shared\nlevel: *n\n", [](ChartInfo& i) { i.name = i.level = "shared"; }, ""},
          {"created: 2024-03-01 12:00:00+08:00\n",
           [](ChartInfo& i) { i.created = date("2024-03-01T04:00:00Z"); }, ""},
          {"updated: 2024-03-01t12:00:00.25z\n",
           [](ChartInfo& i) { i.updated = date("2024-03-01T12:00:00.250Z"); }, ""},
          {"chartUpdated: 2024-03-01T12:00:00\n", none, "invalid date-time"},
          {"updated: 2024-02-30T00:00:00Z\n", none, "invalid date-time"},
          {"created: 1969-12-31T23:59:59.000001-00:30\n",
           [](ChartInfo& i) { i.created = date("1970-01-01T00:29:59.000001Z"); }, ""},
          {"created: 9999-12-31T23:59:59.999999999Z\n",
           [](ChartInfo& i) { i.created = date("9999-12-31T23:59:59.999999999Z"); }, ""},
          {"created: 0000-01-01T00:30:00+01:00\n", none,
           "`created` is no date-time between the years 0000 and 9999"},
          {"updated: 9999-12-31T23:30:00-01:00\n", none,
           "`updated` is no date-time between the years 0000 and 9999"},
          // A top node that is no mapping, a second document.
          {"null\n", none, "invalid type: null, expected struct ChartInfo"},
          {"~\n", none, "invalid type: null, expected struct ChartInfo"},
          {"- name\n", none, "invalid type: sequence, expected struct ChartInfo"},
          {"just words\n", none, "invalid type: string \"just words\", expected struct ChartInfo"},
          {"name: a\n---\nname: b\n", none, "more than one document"},
          {"name: [a\n", none, "at line"},
          // Floats must be finite, the aspect ratio above 0.
          {"offset: .inf\n", none, "`offset` must be a finite number"},
          {"previewEnd: .nan\n", none, "`previewEnd` must be a finite number"},
          {"difficulty: 1e39\n", none, "`difficulty` must be a finite number"},
          {"aspectRatio: 0\n", none, "`aspectRatio` must be above 0"},
          {"aspectRatio: -1.5\n", none, "`aspectRatio` must be above 0"},
          {"aspectRatio: 1e-50\n", none, "`aspectRatio` must be above 0"},
          {"backgroundDim: -0.5\nlineLength: 1e-50\n",
           [](ChartInfo& i) { i.background_dim = -0.5f, i.line_length = 0; }, ""},
      },
      read_chart_info, chart::testing_info::Match::Contains);
}

// The list inside the tags is what fails, as a tag has to be a scalar. Lines and columns count
// from 1: the third line has two spaces, a dash and a space, which puts the opening bracket at
// column 5.
TEST(ChartInfoYaml, ReadErrorsCarryThePosition) {
  auto r = read_chart_info("name: a\ntags:\n  - [x]\n");
  ASSERT_FALSE(r);
  EXPECT_THAT(r.error().message(), HasSubstr("at line 3 column 5"));
}

TEST(ChartInfoYaml, WritesEveryKeyInOrder) {
  EXPECT_EQ(*write_chart_info(ChartInfo{}), kDefaultText);
  // An empty optional is written as a bare null, which read_chart_info refuses as a top node. This
  // form therefore does not make a round trip.
  EXPECT_EQ(*write_chart_info(std::optional<ChartInfo>()), "null\n");
  EXPECT_EQ(*write_chart_info(std::optional<ChartInfo>(ChartInfo{})), kDefaultText);

  ChartInfo info;
  info.id = 42;
  // The name, level and charter here and the second tag below would be a number, a bool, nothing
  // and null if written bare. The writer has to quote them so that they stay texts.
  info.name = "123";
  info.level = "true";
  info.charter = "";
  info.format = ChartFormat::Pec;
  // False differs from unset: it must be written as false, while use_attach_ui_fix, left without a
  // value, is written as null.
  info.use_rpe_170_speed = false;
  info.tags = {"a", "null"};
  // A text of several lines becomes a literal block. The plain | keeps exactly one line break at
  // the end, which matches this value.
  info.intro = "line one\nline two\n";
  // The three dates cover the offset and the fraction. 12:00 at +08:00 is written as 04:00Z
  // without a fraction, .5 is filled up to .500, and a single microsecond takes six digits.
  info.created = date("2024-03-01 12:00:00+08:00");
  info.updated = date("2024-03-01T12:00:00.5Z");
  info.chart_updated = date("2024-03-01T12:00:00.000001Z");
  const std::string text = *write_chart_info(info);
  // The line break at the start of each fragment ties the key to the start of a line. Fragments
  // that run over several keys also fix which keys are neighbours.
  EXPECT_THAT(text, HasSubstr("\nname: \"123\"\ndifficulty: 10.0\nlevel: \"true\"\n"));
  EXPECT_THAT(text, HasSubstr("\ncharter: \"\"\n"));
  EXPECT_THAT(text, HasSubstr("\nformat: pec\n"));
  EXPECT_THAT(text, HasSubstr("\nuseRpe170Speed: false\nuseAttachUiFix: null\n"));
  EXPECT_THAT(text, HasSubstr("\ntags:\n  - a\n  - \"null\"\n"));
  EXPECT_THAT(text, HasSubstr("\nintro: |\n  line one\n  line two\nholdPartialCover"));
  EXPECT_THAT(text, HasSubstr("\ncreated: \"2024-03-01T04:00:00Z\"\n"));
  EXPECT_THAT(text, HasSubstr("\nupdated: \"2024-03-01T12:00:00.500Z\"\n"));
  EXPECT_THAT(text, HasSubstr("\nchartUpdated: \"2024-03-01T12:00:00.000001Z\"\n"));
  auto back = read_chart_info(text);
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_EQ(*back, info);
}

// Reading and writing again does not preserve the document: what the record has no field for is
// dropped, and keys that were absent come out with their defaults. chartUpdated is the last key,
// so finding it shows that the text runs to its end.
TEST(ChartInfoYaml, UnknownKeysAreLostAndMissingOnesWritten) {
  auto r = read_chart_info("extra: 1\nname: Foo\nformat: rpe\n");
  ASSERT_TRUE(r);
  const std::string text = *write_chart_info(*r);
  EXPECT_THAT(text, testing::Not(HasSubstr("extra")));
  EXPECT_THAT(text, HasSubstr("\nname: Foo\n"));
  EXPECT_THAT(text, HasSubstr("\nformat: rpe\n"));
  EXPECT_THAT(text, HasSubstr("\nchartUpdated: null\n"));
}

// The writer keeps the reader's limits, so a bad value is an error at writing time instead of a
// file that cannot be loaded.
TEST(ChartInfoYaml, WriterRefusesRecordsNoReaderTakesBack) {
  ChartInfo info;
  info.offset = std::numeric_limits<float>::infinity();
  EXPECT_THAT(write_chart_info(info).error().message(), HasSubstr("`offset`"));
  // Starting from a fresh record leaves one bad field per case, so the error can only come from
  // the field set next.
  info = {};
  info.aspect_ratio = 0;
  EXPECT_THAT(write_chart_info(info).error().message(), HasSubstr("`aspectRatio`"));
  info = {};
  // The byte 0xFF occurs nowhere in valid UTF-8.
  info.name = "\xff";
  EXPECT_FALSE(write_chart_info(info));
}

// Arbitrary records, written and read back, come back equal.
TEST(ChartInfoYaml, RoundTripOfVariedRecords) {
  // The fixed seed makes a failing round repeatable with the same standard library. Another
  // library may draw other records, since the results of the distributions are not laid down by
  // the standard.
  std::mt19937 rng(20261221);
  // Gives an index from 0 to n - 1. n must be above 0, as the unsigned n - 1 would wrap around
  // otherwise.
  auto pick = [&](auto n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  auto coin = [&] { return pick(2u) == 0; };
  // Pieces that mean something to YAML when bare: null, bool and number forms, indicators,
  // document markers, line breaks (C2 85 is U+0085 in UTF-8) and spaces at the ends. Joining them
  // makes further cases, such as a space followed by #, which would start a comment.
  const std::string_view pieces[] = {
      "UK",   "12",  "true", "null",     "~",   "",   " ",      "#",      ": ",   "- ",   "\n",
      "\n\n", "\t",  "'",    "\"",       "\\",  "é",  "漢字",   "🎵",     "0x1F", ".inf", "-3",
      "1e5",  "yes", "a: b", "[x]",      "{y}", "&a", "*a",     "|",      "Lv.",  "\r\n", "%",
      "@",    "---", "...",  "\xC2\x85", "=",   "<<", "  lead", "trail  "};
  auto text = [&] {
    std::string s;
    for (std::size_t n = pick(5u); n > 0; --n) s += pieces[pick(std::size(pieces))];
    return s;
  };
  // Random bits reach every magnitude, from subnormal values to the largest, where a uniform range
  // would give almost only large ones. Infinities and NaN are drawn again because the writer
  // refuses them; that is 1 pattern in 256.
  auto finite = [&] {
    for (;;) {
      const auto bits = std::uint32_t(rng());
      float f;
      std::memcpy(&f, &bits, sizeof f);
      if (std::isfinite(f)) return f;
    }
  };
  // The scale sets how fine the fraction is: none, milliseconds, microseconds or nanoseconds. With
  // 1,000,000 the draw is below 1,000, so 7 becomes 7,000,000 ns, or .007 s. The nanos thus stay
  // below one second, and scale 0 is kept away from the division.
  auto some_date = [&] {
    static constexpr std::uint32_t scales[] = {0, 1'000'000, 1'000, 1};
    support::UtcTime d;
    d.seconds =
        std::uniform_int_distribution<std::int64_t>(-62167219200, 253402300799)(rng);  // years 0000 to 9999
    const std::uint32_t scale = scales[pick(std::size(scales))];
    d.nanos = scale ? std::uint32_t(rng() % (1'000'000'000u / scale)) * scale : 0;
    return d;
  };
  for (int round = 0; round < 400; ++round) {
    ChartInfo in;
    // The draw covers all 32 bits, so the conversion also gives negative ids.
    if (coin()) in.id = std::int32_t(rng());
    if (coin()) in.uploader = std::int32_t(rng());
    for (std::string* s : {&in.name, &in.level, &in.charter, &in.composer, &in.illustrator, &in.chart,
                           &in.music, &in.illustration, &in.intro})
      if (coin()) *s = text();
    in.difficulty = finite();
    // Relies on the values 0 to 3 being the four formats; a further format needs a larger count
    // here.
    if (coin()) in.format = ChartFormat(pick(4u));
    if (coin()) in.unlock_video = text();
    in.preview_start = finite();
    if (coin()) in.preview_end = finite();
    // The aspect ratio must be above 0, so the sign is dropped and a drawn zero is replaced.
    in.aspect_ratio = std::fabs(finite());
    if (in.aspect_ratio == 0) in.aspect_ratio = 1;
    in.background_dim = finite();
    in.line_length = finite();
    in.offset = finite();
    if (coin()) in.tip = text();
    for (std::size_t n = pick(4u); n > 0; --n) in.tags.push_back(text());
    in.hold_partial_cover = coin();
    in.note_uniform_scale = coin();
    in.force_aspect_ratio = coin();
    // Two draws reach all three states: unset half of the time, and otherwise false or true.
    if (coin()) in.use_rpe_170_speed = coin();
    if (coin()) in.use_attach_ui_fix = coin();
    if (coin()) in.created = some_date();
    if (coin()) in.updated = some_date();
    if (coin()) in.chart_updated = some_date();

    auto written = write_chart_info(in);
    // The fatal checks stop at the first bad round, and from here on the failure prints the
    // document that caused it.
    ASSERT_TRUE(written) << written.error().message();
    auto back = read_chart_info(*written);
    ASSERT_TRUE(back) << *written << "\n" << back.error().message();
    ASSERT_EQ(*back, in) << *written;
  }
}

TEST(SaveChartInfo, ReplacesTheFileWhole) {
  testutil::TempDir dir;
  testutil::write_file(dir / "info.yml", "name: old\n");
  ChartInfo info;
  info.name = "new";
  ASSERT_TRUE(save_chart_info(dir.path(), info));
  EXPECT_EQ(testutil::read_file(dir / "info.yml"), *write_chart_info(info));
  EXPECT_EQ(read_chart_info(testutil::read_file(dir / "info.yml")), info);
  // Nothing but the description is left in the folder.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
  EXPECT_THAT(names, testing::ElementsAre("info.yml"));

  // A record that cannot be written leaves the file as it was.
  info.offset = NAN;
  // The value is refused before the file is touched, so the text of the earlier save is still
  // there.
  EXPECT_FALSE(save_chart_info(dir.path(), info));
  EXPECT_THAT(testutil::read_file(dir / "info.yml"), HasSubstr("name: new\n"));

  // Saving does not create the folder; its absence is reported as NotFound.
  auto missing = save_chart_info(dir / "missing", ChartInfo{});
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().is(support::ErrorKind::NotFound));
}

// A directory that has the file's name makes the final rename fail, after the new text has been
// prepared under another name. The listing is not recursive, so it shows the directory alone and
// would show a leftover temporary file beside it.
TEST(SaveChartInfo, FailedRenameLeavesNoTemporaryFile) {
  testutil::TempDir dir;
  std::filesystem::create_directory(dir / "info.yml");
  testutil::write_file(dir / "info.yml" / "keep", "x");
  auto r = save_chart_info(dir.path(), ChartInfo{});
  ASSERT_FALSE(r);
  EXPECT_THAT(r.error().message(), HasSubstr("cannot replace info.yml"));
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
  EXPECT_THAT(names, testing::ElementsAre("info.yml"));
}

}  // namespace
