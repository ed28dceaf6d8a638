#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "chart/core/line.h"

#include "fixtures.h"

using namespace chart::core;
using namespace chart_fixtures;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

std::vector<double> times(const std::vector<Note>& notes) {
  std::vector<double> t;
  for (const Note& n : notes) t.push_back(n.time);
  return t;
}

}  // namespace

// Notes are told apart by their time. Every key of the order shows up: complex before
// simple, above before below, speed, then distance (height plus y translation, times
// speed); equal keys keep their order, and NaN keys go last without breaking the sort.
TEST(NoteOrder, SortsByComplexitySideSpeedAndDistance) {
  std::vector<Note> notes;
  notes.push_back(click(1, 2.0));                  // simple above speed 2
  notes.push_back(click(2, 1.0, false));           // simple below speed 1
  notes.push_back(note(NoteKind::hold(9, 9), 3));  // complex above
  Note shifted = click(4, 1.0);                    // distance (4 - 3.5) x 1 = 0.5
  shifted.object.translation_y = AnimFloat::fixed(-3.5f);
  notes.push_back(std::move(shifted));
  notes.push_back(click(5, NaN));    // simple above, NaN speed: last of the above notes
  notes.push_back(click(6, 1.0));    // simple above speed 1, distance 6
  Note fake = click(7, 1.0, false);  // complex below
  fake.fake = true;
  notes.push_back(std::move(fake));
  Note moving = click(8, 1.0);  // two keyframes of y translation: complex above
  moving.object.translation_y = ramp(0, 0, 1, 1);
  notes.push_back(std::move(moving));
  notes.push_back(click(0.5, 1.0));    // simple above speed 1, distance 0.5, after the shifted one
  Note nan_height = click(0.25, 1.0);  // NaN distance: last among the above notes of speed 1
  nan_height.height = NaN;
  notes.push_back(std::move(nan_height));

  const JudgeLineCache cache = JudgeLineCache::create(notes);
  EXPECT_EQ(times(notes), (std::vector<double>{3, 8, 7, 4, 0.5, 6, 0.25, 1, 5, 2}));
  EXPECT_EQ(cache.complex_count, 3u);
}

TEST(NoteOrder, CacheFill) {
  struct Case {
    const char* name;
    std::vector<Note> notes;
    std::uint32_t complex_count;
    std::vector<std::uint32_t> above, below;
  };
  auto fake_click = [](double t) {
    Note n = click(t);
    n.fake = true;
    return n;
  };
  std::vector<Case> cases;
  cases.push_back({"no notes", {}, 0, {}, {}});
  cases.push_back(
      {"only fakes and holds", {note(NoteKind::hold(2, 2), 1), fake_click(2), fake_click(3)}, 3, {}, {}});
  cases.push_back({"speeds 1 1 2 above, 2 2 below",
                   {click(1, 1), click(2, 1), click(3, 2), click(4, 2, false), click(5, 2, false)},
                   0,
                   {0, 2},
                   {3}});
  cases.push_back({"below only, speeds 1 1 2",
                   {click(1, 1, false), click(2, 1, false), click(3, 2, false)},
                   0,
                   {},
                   {0, 2}});
  cases.push_back(
      {"NaN speeds never join a run", {click(1, 1), click(2, NaN), click(3, NaN)}, 0, {0, 1, 2}, {}});
  cases.push_back({"complex notes lead", {note(NoteKind::hold(2, 2), 1), click(2), click(3)}, 1, {1}, {}});

  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> before = times(c.notes);
    const JudgeLineCache cache = JudgeLineCache::create(c.notes);
    EXPECT_EQ(times(c.notes), before) << "the fixture is already in order";
    EXPECT_EQ(cache.complex_count, c.complex_count);
    EXPECT_EQ(cache.above_runs, c.above);
    EXPECT_EQ(cache.below_runs, c.below);
    std::vector<std::uint32_t> all(c.notes.size());
    for (std::uint32_t i = 0; i < all.size(); ++i) all[i] = i;
    EXPECT_EQ(cache.live_notes, all);
  }
}

// A restart refills a cache whose lists were emptied, from the notes in their current order.
TEST(NoteOrder, ResetRefills) {
  std::vector<Note> notes{click(1, 1), click(2, 2), click(3, 2, false)};
  JudgeLineCache cache = JudgeLineCache::create(notes);
  cache.live_notes.clear();
  cache.above_runs.clear();
  cache.below_runs.clear();
  cache.reset(notes);
  EXPECT_EQ(cache.live_notes, (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(cache.above_runs, (std::vector<std::uint32_t>{0, 1}));
  EXPECT_EQ(cache.below_runs, (std::vector<std::uint32_t>{2}));
}
