// The line update's shortcut between keyframes against the full step of every note: a line
// whose steady spans are dropped before each frame takes the full step everywhere, and both
// must end every frame in the same state, bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "chart/core/line.h"
#include "chart/core/resource.h"
#include "chart/testing/resource.h"

#include "fixtures.h"

using namespace chart::core;
using namespace chart_fixtures;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// Values follow the position in the list, not the time: {0.0, 1.0, 2.0} gets 0.25, 0.5 and 0.75.
// Times are passed on as given, so a case can hand over repeated, unsorted or non-finite ones.
AnimFloat keys(std::vector<double> times, Easing easing = Easing::Linear) {
  std::vector<Keyframe<float>> k;
  for (std::size_t i = 0; i < times.size(); ++i)
    k.emplace_back(times[i], 0.25f * static_cast<float>(i + 1), easing);
  return AnimFloat(std::move(k));
}

struct Case {
  std::string name;
  // A function rather than a list, so the two lines under comparison each get freshly built notes.
  std::function<std::vector<Note>()> notes;
};

std::vector<Note> ramps() {
  std::vector<Note> notes;
  for (int i = 0; i < 12; ++i) {
    Note n = click(0.3 * i);
    // The second and third keyframes shift with i, so the notes cross keyframes in different
    // frames. From i = 6 the times are no longer strictly rising: 1.5, 2.0, 2.0 there, and 1.75,
    // 2.25, 2.0 for i = 7.
    n.object.translation_x = keys({0.0, 0.25 * i, 0.5 + 0.25 * i, 2.0, 3.0});
    if (i % 3 == 0) n.object.alpha = keys({0.1 * i, 1.0 + 0.1 * i});
    if (i % 4 == 1) n.object.scale_y = keys({-1.0, 0.7, 0.7, 4.0}, Easing::Stay);
    notes.push_back(std::move(n));
  }
  return notes;
}

std::vector<Note> odd_keyframes() {
  std::vector<Note> notes;
  for (const std::vector<double>& times : std::vector<std::vector<double>>{{0.0, 0.0, 1.0, 1.0, 2.0},
                                                                           {0.0, 2.0, 1.0, 3.0},
                                                                           {2.0, 1.0, 0.5},
                                                                           {0.0, NaN, 2.0},
                                                                           {0.0, INF},
                                                                           {-INF, 1.0}}) {
    Note n = click(1.0);
    n.object.rotation = keys(times);
    // An ordinary animation beside the odd one, so each note also has plain keyframes to cross at
    // 0.5 and 1.5.
    n.object.translation_y = keys({0.5, 1.5});
    notes.push_back(std::move(n));
  }
  return notes;
}

std::vector<Note> chained_and_fixed() {
  Note chained = click(1.0);
  // The two links change at different times, 0, 1 and 2 against 0.5 and 2.5, so one can reach a
  // keyframe while the other is between two.
  chained.object.rotation = AnimFloat::chain({keys({0.0, 1.0, 2.0}), keys({0.5, 2.5})});
  chained.object.scale_x = keys({0.0, 3.0});
  Note fixed = click(2.0);
  fixed.object.alpha = AnimFloat::fixed(0.5f);
  fixed.object.translation_x = keys({0.2, 0.4});
  Note plain = click(3.0);
  return {chained, fixed, plain};
}

// Holds being held tick while their animations move.
std::vector<Note> held_holds() {
  std::vector<Note> notes;
  for (int i = 0; i < 4; ++i) {
    Note n = note(NoteKind::hold(4.0 + i, 4.0 + i), 0.2 * i, 0.2 * i);
    n.object.translation_x = keys({0.0, 1.0 + i, 2.5});
    n.judge = JudgeStatus::holding(i % 2 == 0, 0.2 * i);
    notes.push_back(std::move(n));
  }
  return notes;
}

JudgeLine line_with_cache(std::vector<Note> notes) {
  JudgeLine l;
  l.notes = std::move(notes);
  // Built from l.notes, so the notes must be in place first.
  l.cache = JudgeLineCache::create(l.notes);
  return l;
}

Resource resource() {
  Resource res = chart::testing::test_resource();
  res.aspect_ratio = 16.0f / 9.0f;
  return res;
}

// Walks both chains link by link. Time and value are compared as bits, so a NaN matches the same
// NaN and -0 differs from +0; the cursor is compared too, as equal values could hide a different
// position in the keyframes.
void expect_same_anim(const AnimFloat& fast, const AnimFloat& full, const std::string& where) {
  const AnimFloat* a = &fast;
  const AnimFloat* b = &full;
  for (; a && b; a = a->next(), b = b->next()) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a->time()), std::bit_cast<std::uint64_t>(b->time())) << where;
    EXPECT_EQ(a->cursor(), b->cursor()) << where;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(a->now()), std::bit_cast<std::uint32_t>(b->now())) << where;
  }
  // The loop stops at the end of the shorter chain; both pointers are null only if the lengths
  // agree.
  EXPECT_EQ(a == nullptr, b == nullptr) << where;
}

void expect_same_line(const JudgeLine& fast, const JudgeLine& full, const Resource& fast_res,
                      const Resource& full_res, const std::string& where) {
  ASSERT_EQ(fast.cache.live_notes, full.cache.live_notes) << where;
  for (std::size_t i = 0; i < fast.notes.size(); ++i) {
    for (std::size_t k = 0; k < std::size(OBJECT_ANIMS); ++k) {
      expect_same_anim(fast.notes[i].object.*OBJECT_ANIMS[k], full.notes[i].object.*OBJECT_ANIMS[k],
                       where + ", note " + std::to_string(i) + ", animation " + std::to_string(k));
    }
    EXPECT_EQ(fast.notes[i].judge, full.notes[i].judge) << where << ", note " << i;
  }
  const auto& a = fast_res.emitter.fx_emitter.particles();
  const auto& b = full_res.emitter.fx_emitter.particles();
  // The sizes must agree before the loop, which indexes both lists by the first one's size.
  ASSERT_EQ(a.size(), b.size()) << where;
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a.gpu()[i].pos.x, b.gpu()[i].pos.x) << where;
    EXPECT_EQ(a.gpu()[i].pos.y, b.gpu()[i].pos.y) << where;
  }
}

}  // namespace

// Forward in frames across keyframes, a pause, a seek back, a long jump, a step of one
// note's animation from outside (as the judge steps a note to a touch's time), a play
// started over: after every frame the shortcut leaves what the full step leaves.
TEST(NoteStepShortcut, MatchesTheFullStep) {
  const std::vector<Case> cases = {
      {"ramps", ramps},
      {"odd keyframes", odd_keyframes},
      {"chained and fixed", chained_and_fixed},
      {"held holds", held_holds},
  };
  std::vector<double> times;
  for (int f = 0; f <= 90; ++f) times.push_back(f / 60.0);
  // Frames 91 to 100, after the 91 even ones from 0 to 1.5 s: the pause repeats 1.5, the seek goes
  // back to 0.4, the jump goes from 2.25 to 10.0, and -1.0 lies before nearly all keyframes.
  times.insert(times.end(), {1.5, 1.5, 0.4, 0.45, 0.0, 2.2, 2.25, 10.0, -1.0, 0.7});
  for (const Case& c : cases) {
    JudgeLine fast = line_with_cache(c.notes());
    JudgeLine full = line_with_cache(c.notes());
    // One resource for each line, so the particles of one never mix with the other's.
    Resource fast_res = resource();
    Resource full_res = resource();
    for (std::size_t f = 0; f < times.size(); ++f) {
      const double t = times[f];
      const std::string where = c.name + ", frame " + std::to_string(f) + " at " + std::to_string(t);
      if (f == 40) {
        // Moved elsewhere between two frames, in both.
        for (JudgeLine* l : {&fast, &full}) {
          for (Note& n : l->notes) {
            // At frame 40 the animations go from about 0.667 to 1.267, and the update below must
            // bring them back. The cache is not told, so the shortcut cannot rely on finding them
            // where it left them.
            for (auto anim : OBJECT_ANIMS) (n.object.*anim).set_time(t + 0.6);
          }
        }
      }
      // Frame 98, at 10.0, which leaves -1.0 and 0.7 to run after the reset.
      if (f == times.size() - 3) {
        fast.cache.reset(fast.notes);
        full.cache.reset(full.notes);
      }
      // Cleared on the full line only, in every frame and after any reset, so that no span from
      // earlier is there when its update starts.
      full.cache.live_steady.clear();
      fast_res.time = t;
      full_res.time = t;
      fast.update(fast_res, Matrix::identity(), 0.0f);
      full.update(full_res, Matrix::identity(), 0.0f);
      expect_same_line(fast, full, fast_res, full_res, where);
      // A failed ASSERT leaves only expect_same_line, so the test has to stop itself here.
      if (HasFatalFailure()) return;
    }
  }
}
