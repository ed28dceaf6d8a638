// Format detection and the marking of simultaneous notes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chart/parse/detect.h"
#include "parse/process.h"
#include "support/parallel.h"

using namespace engine;
using namespace chart;

namespace {

// A described format is taken without regard to the bytes. Otherwise the rows fix an order of
// checks: bytes that are not valid UTF-8 mean Vbk; text whose first character after JSON white
// space is an opening brace is Rpe if it contains "META" in quotes, else Kvl; the rest is Pec.
TEST(DetectFormat, ByDescriptionThenByContent) {
  struct Row {
    const char* name;
    std::optional<ChartFormat> described;
    std::string bytes;
    ChartFormat expected;
  };
  // The row with one bad byte starts like JSON, so it shows that the UTF-8 check comes before the
  // look at the brace. A byte-order mark is valid UTF-8 but no JSON white space, so that text ends
  // up as Pec.
  const Row rows[] = {
      {"the description wins over JSON content", ChartFormat::Pec, "{}", ChartFormat::Pec},
      {"the description wins over binary content", ChartFormat::Kvl, "\xff\xfe", ChartFormat::Kvl},
      {"one bad byte at the end", std::nullopt, "{\"formatVersion\":3}\xc3", ChartFormat::Vbk},
      {"a lone continuation byte", std::nullopt, "\x80", ChartFormat::Vbk},
      {"empty file", std::nullopt, "", ChartFormat::Pec},
      {"PEC text", std::nullopt, "0\nbp 0 120\n", ChartFormat::Pec},
      {"empty object", std::nullopt, "{}", ChartFormat::Kvl},
      {"META key", std::nullopt, R"({"META":{},"judgeLineList":[]})", ChartFormat::Rpe},
      {"META only as a quoted string value", std::nullopt, R"({"name":"META"})", ChartFormat::Rpe},
      {"META without its quotes", std::nullopt, R"({"name":"METAL"})", ChartFormat::Kvl},
      {"byte-order mark before JSON", std::nullopt, "\xEF\xBB\xBF{}", ChartFormat::Pec},
      {"JSON after a line break", std::nullopt, "\r\n{\"formatVersion\":3}", ChartFormat::Kvl},
      {"JSON after spaces and tabs", std::nullopt, " \t {\"META\":{}}", ChartFormat::Rpe},
      {"white space only", std::nullopt, " \n", ChartFormat::Pec},
      {"a form feed is no JSON white space", std::nullopt, "\f{}", ChartFormat::Pec},
  };
  for (const Row& row : rows) {
    ChartInfo info;
    info.format = row.described;
    EXPECT_EQ(chart::parse::detect_format(info, row.bytes), row.expected) << row.name;
  }
}

// Holds the two members the marking needs. As an aggregate it can be built from a time alone, with
// the flag unset.
struct N {
  double time;
  bool multiple_hint = false;
};
struct L {
  std::vector<N> notes;
};

// Copies the flags into the same nested shape as the expected tables, so a whole chart is compared
// at once.
std::vector<std::vector<bool>> marks(std::vector<L>& lines) {
  std::vector<std::vector<bool>> out;
  for (const L& l : lines) {
    out.emplace_back();
    for (const N& n : l.notes) out.back().push_back(n.multiple_hint);
  }
  return out;
}

// Marks in one of three ways: in order, one line at a time from the last, or on three
// threads.
void mark_with(int how, std::vector<L>& lines) {
  if (how == 0) {
    chart::parse::mark_multiple_notes(lines);
  } else if (how == 1) {
    chart::parse::mark_multiple_notes(lines, [](std::size_t count, const auto& body) {
      // The body takes a half-open range, here [k, k + 1). The test comes before the decrement, so
      // a count of 3 gives 2, 1, 0 and a count of 0 gives no call, without the unsigned index
      // wrapping.
      for (std::size_t k = count; k-- > 0;) body(k, k + 1);
    });
  } else {
    // The body may run for several ranges at the same time here, so the marks must not depend on
    // which range finishes first.
    chart::parse::mark_multiple_notes(
        lines, [](std::size_t count, const auto& body) { support::parallel_for(count, 3, body); });
  }
}

TEST(ProcessLines, MarksExactlyTheSharedTimes) {
  const double t = 1.25;
  // The next double above 1.25, so the row using it fails if times are compared with a tolerance
  // or as floats.
  const double next = std::nextafter(t, 2.0);
  struct Row {
    const char* name;
    std::vector<std::vector<double>> times;
    std::vector<std::vector<bool>> expected;
  };
  // In the row with three lines, 2 is shared by the first two lines and 4 by the first and the
  // last, while 0, 1 and 3 stay unmarked. This needs a count over all lines, not just between
  // neighbours.
  const std::vector<Row> rows = {
      {"two at one time on one line", {{1, t, 2, t}}, {{false, true, false, true}}},
      {"one time on two lines", {{t, 3}, {0.5, t}}, {{true, false}, {false, true}}},
      {"three on one line, one on another", {{t, t, t}, {t}}, {{true, true, true}, {true}}},
      {"a unique time is left alone", {{1, 2, 3}}, {{false, false, false}}},
      {"times one bit apart", {{t}, {next}}, {{false}, {false}}},
      {"unordered notes", {{5, 1, 3, 1}, {3}}, {{false, true, true, true}, {true}}},
      {"a shared time on a line between unique ones",
       {{0, 2, 4}, {1, 2, 3}, {4}},
       {{false, true, true}, {false, true, false}, {true}}},
      {"no notes", {{}, {}}, {{}, {}}},
      {"no lines", {}, {}},
  };
  for (const Row& row : rows) {
    // In order, a line at a time from the last, and on three threads: the same marks.
    for (int how = 0; how < 3; ++how) {
      // The lines are built afresh for each way, because marking sets flags and does not clear
      // them; marks left by an earlier way would hide a missing one.
      std::vector<L> lines;
      for (const auto& times : row.times) {
        lines.emplace_back();
        for (double time : times) lines.back().notes.push_back({time});
      }
      mark_with(how, lines);
      EXPECT_EQ(marks(lines), row.expected) << row.name << ", way " << how;
    }
  }
}

// The expected marks come from comparing each note with all others, which is slow but independent
// of any sorting in the code under test.
TEST(ProcessLines, LongLinesAgreeWithPairwiseComparison) {
  // Long lines take the radix sort: negative, large and tiny times, and -0 against +0.
  const double pool[] = {-3.5, 1e-300, 2.25, 2.25 + 1e-15, 1e300, -1e300, 7.0};
  std::vector<L> lines(3);
  // A fixed seed makes the times the same on each run; the unsigned multiplication below wraps
  // modulo 2^32, which the language defines.
  std::uint32_t seed = 7;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    // Two lines get 700 notes and the last gets 5, so times must also match between long lines and
    // a short one.
    const std::size_t n = l == 2 ? 5 : 700;
    for (std::size_t i = 0; i < n; ++i) {
      seed = seed * 1103515245u + 12345u;
      // Mostly distinct times, a few from the pool.
      const double t =
          seed % 7 == 0 ? pool[(seed >> 8) % std::size(pool)] : double(seed % 100000) / 7.0 + 10.0 * l;
      lines[l].notes.push_back({t});
    }
  }
  // One +0 and one -0 on two long lines: the same time.
  lines[0].notes.push_back({0.0});
  // The two zeros compare equal but differ in their sign bit, so a sort that works on the bits of
  // a time must still bring them together.
  lines[1].notes.push_back({-0.0});
  std::vector<std::vector<bool>> expected;
  for (std::size_t a = 0; a < lines.size(); ++a) {
    expected.emplace_back();
    for (std::size_t i = 0; i < lines[a].notes.size(); ++i) {
      bool shared = false;
      for (std::size_t b = 0; b < lines.size(); ++b) {
        for (std::size_t j = 0; j < lines[b].notes.size(); ++j) {
          // The index test keeps a note from matching itself. With 1407 notes this is about 2
          // million comparisons.
          if ((a != b || i != j) && lines[a].notes[i].time == lines[b].notes[j].time) shared = true;
        }
      }
      expected.back().push_back(shared);
    }
  }
  for (int how = 0; how < 3; ++how) {
    auto copy = lines;
    mark_with(how, copy);
    EXPECT_EQ(marks(copy), expected) << "way " << how;
  }
}

// NaN compares unequal even to itself, so the two NaN notes on one line stay unmarked although
// their bits may be the same.
TEST(ProcessLines, SetsFlagsOnlyAndIgnoresNan) {
  const double nan = std::nan("");
  std::vector<L> lines(2);
  lines[0].notes = {{nan}, {nan}, {7.0, true}};  // a flag set before stays set
  lines[1].notes = {{nan}, {8.0}};
  chart::parse::mark_multiple_notes(lines);
  EXPECT_EQ(marks(lines), (std::vector<std::vector<bool>>{{false, false, true}, {false, false}}));
  // The times must come through unchanged. NaN needs isnan here, since an equality check on it
  // would fail.
  EXPECT_TRUE(std::isnan(lines[0].notes[0].time));
  EXPECT_EQ(lines[1].notes[1].time, 8.0);
}

}  // namespace
