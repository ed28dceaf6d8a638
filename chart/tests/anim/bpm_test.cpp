/*
 * Checks the conversion between beats and seconds over a list of tempo changes. A mixed-number
 * beat becomes a double, and the list turns beats into times and back, keeping a cursor that
 * earlier conversions have moved. Several tests therefore put lists with different histories side
 * by side and expect the same answers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/panic.h"

#include "chart/core/bpm.h"

using namespace chart::core;

TEST(Triple, Beats) {
  // The value is the whole part plus the fraction, also for negatives: -1 + 1/2 = -0.5. A zero
  // denominator is not refused but follows floating-point division to infinity or NaN.
  EXPECT_EQ((Triple{0, 0, 1}).beats(), 0.0);
  EXPECT_EQ((Triple{2, 3, 4}).beats(), 2.75);
  EXPECT_EQ((Triple{-1, 1, 2}).beats(), -0.5);
  EXPECT_EQ((Triple{4, 1, 2}).beats(), 4.5);
  EXPECT_TRUE(std::isinf((Triple{1, 1, 0}).beats()));
  EXPECT_TRUE(std::isnan((Triple{1, 0, 0}).beats()));
}

TEST(BpmList, WorkedExamples) {
  struct Case {
    std::vector<std::pair<double, double>> changes;
    enum { ToTime, ToBeat } dir;
    double in, out;
  };
  // Seconds count from the first entry, so with a lone entry at beat 2, beat 0 lies at -2. With
  // 120 up to beat 4 and 60 after it, beat 6 is 4 * 0.5 + 2 * 1 = 4 seconds.
  const Case cases[] = {
      {{{0, 120}}, Case::ToTime, 4, 2.0},
      {{{0, 120}}, Case::ToTime, -1, -0.5},
      {{{0, 120}, {4, 60}}, Case::ToTime, 6, 4.0},
      {{{0, 120}, {4, 60}}, Case::ToBeat, 3.0, 5.0},
      {{{0, 120}, {4, 60}}, Case::ToBeat, 1.0, 2.0},
      {{{0, 120}, {4, 60}}, Case::ToTime, 4, 2.0},
      {{{2, 60}}, Case::ToTime, 2, 0.0},
      {{{2, 60}}, Case::ToTime, 0, -2.0},
      {{{2, 60}}, Case::ToBeat, -2.0, 0.0},
      // Two entries on one beat: the later wins from that beat on.
      {{{0, 60}, {2, 120}, {2, 30}}, Case::ToTime, 3, 4.0},
      {{{0, 60}, {2, 120}, {2, 30}}, Case::ToTime, 2, 2.0},
  };
  for (const auto& c : cases) {
    BpmList list(c.changes);
    double got = c.dir == Case::ToTime ? list.time_of_beat(c.in) : list.beat_at(c.in);
    EXPECT_EQ(got, c.out) << c.changes.size() << " entries, in " << c.in;
  }
  BpmList two({{0, 120}, {4, 60}});
  EXPECT_EQ(two.entries(), (std::vector<BpmEntry>{{0, 0, 120}, {4, 2, 60}}));
  EXPECT_EQ(two.time_at(Triple{5, 1, 2}), 3.5);
}

TEST(BpmList, ResultsDoNotDependOnTheCursor) {
  BpmList a({{0, 120}, {4, 60}, {8, 240}, {16, 90}});
  BpmList b = a;
  const double far = 100, near = -3;
  // The two copies meet the same beats in opposite order, so their cursors travel differently.
  double a_far = a.time_of_beat(far), a_near = a.time_of_beat(near);
  double b_near = b.time_of_beat(near), b_far = b.time_of_beat(far);
  EXPECT_EQ(a_far, b_far);
  EXPECT_EQ(a_near, b_near);
  for (double beat = -2; beat < 30; beat += 0.75) {
    double t = a.time_of_beat(beat);
    EXPECT_NEAR(b.beat_at(t), beat, 1e-12) << beat;
  }
}

// Lists whose beats or times fall somewhere: every conversion, whatever conversion came
// before it, equals that of a fresh list, both ways.
TEST(BpmList, ResultsDoNotDependOnTheCursorWhereKeysFall) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> changes;
  };
  // The negative tempo puts beat 8 at 2 - 4 = -2 seconds, earlier than beat 4. A search that
  // relies on rising keys could then stop at a different entry depending on where it began.
  const Case cases[] = {
      {"beats falling once", {{6, 1}, {0, 11}}},
      {"beats falling in the middle", {{0, 60}, {8, 120}, {4, 60}, {12, 30}}},
      {"a negative tempo: times fall", {{0, 120}, {4, -60}, {8, 120}}},
  };
  const double values[] = {-5, 0, 2, 4, 5, 6, 7, 9, 12, 20, 100};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (double before : values)
      for (double v : values) {
        BpmList moved(c.changes), fresh(c.changes);
        (void)moved.time_of_beat(before);
        EXPECT_EQ(moved.time_of_beat(v), fresh.time_of_beat(v)) << "beat " << v << " after " << before;
        BpmList moved_t(c.changes), fresh_t(c.changes);
        (void)moved_t.beat_at(before);
        EXPECT_EQ(moved_t.beat_at(v), fresh_t.beat_at(v)) << "time " << v << " after " << before;
      }
  }
}

TEST(BpmList, NanLeavesTheCursorInPlace) {
  BpmList list({{0, 120}, {4, 60}, {8, 240}});
  list.time_of_beat(5);
  EXPECT_EQ(list.cursor(), 1u);
  // Comparisons with NaN are false, so the search finds no reason to move and the entry at beat 4
  // stays current.
  EXPECT_TRUE(std::isnan(list.time_of_beat(NAN)));
  EXPECT_EQ(list.cursor(), 1u);
  EXPECT_TRUE(std::isnan(list.beat_at(NAN)));
  EXPECT_EQ(list.cursor(), 1u);
  EXPECT_EQ(list.time_of_beat(0), 0.0);
  EXPECT_EQ(list.cursor(), 0u);
}

TEST(BpmList, EmptyListRefusesToConvert) {
  // Building an empty list is allowed; the panic comes only with a conversion.
  BpmList empty(std::vector<std::pair<double, double>>{});
  EXPECT_TRUE(empty.empty());
  EXPECT_THROW(empty.time_of_beat(1), support::Panic);
  EXPECT_THROW(empty.beat_at(1), support::Panic);
  EXPECT_THROW(empty.time_at(Triple{1, 0, 1}), support::Panic);
  try {
    empty.time_of_beat(0);
  } catch (const support::Panic& p) {
    EXPECT_EQ(p.payload(), "conversion on an empty tempo list");
  }
}
