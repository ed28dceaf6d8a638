/*
 * Checks how keyframe anims are sampled and how text is tweened. An anim stores its current time,
 * so the tests set a time first and then read the value; a cursor remembers the keyframe in force,
 * and results must not depend on where it stood before. Anims can be linked into a chain, whose
 * head passes its time along and, for floats and vectors, adds up the values behind it. The last
 * tests call tween_text directly with pairs of strings and a progress value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "support/panic.h"

#include "chart/core/anim.h"

using namespace chart::core;

namespace {

// An empty list panics here, because the constructor that takes keyframes refuses one.
AnimFloat floats(std::vector<std::tuple<double, float, Easing>> keys) {
  std::vector<Keyframe<float>> k;
  for (auto [t, v, e] : keys) k.emplace_back(t, v, e);
  return AnimFloat(std::move(k));
}

float at(AnimFloat& a, double t) {
  a.set_time(t);
  return a.now();
}

}  // namespace

TEST(Anim, WorkedExamples) {
  struct Case {
    const char* name;
    std::vector<std::tuple<double, float, Easing>> keys;
    double time;
    float value;
  };
  // The easing of the left keyframe rules the segment up to the next one. Linear is not clamped
  // before the first keyframe: at -1 the progress is (-1 - 0) / 2 = -0.5, giving -5. ExpoIn starts
  // at 0.0009765625 rather than 0, so a span of 1024 already shows 1.0 at the keyframe itself.
  const Case cases[] = {
      {"linear inside", {{0, 0, Easing::Linear}, {2, 10, Easing::Stay}}, 1.0, 5.0f},
      {"linear before, extrapolated", {{0, 0, Easing::Linear}, {2, 10, Easing::Stay}}, -1.0, -5.0f},
      {"after the last", {{0, 0, Easing::Linear}, {2, 10, Easing::Stay}}, 3.0, 10.0f},
      {"stay holds", {{0, 0, Easing::Stay}, {2, 10, Easing::Stay}}, 1.999, 0.0f},
      {"stay before", {{0, 0, Easing::Stay}, {2, 10, Easing::Stay}}, -4.0, 0.0f},
      {"stay reaches the next", {{0, 0, Easing::Stay}, {2, 10, Easing::Stay}}, 2.0, 10.0f},
      {"shared time starts from the later value",
       {{1, 1, Easing::Linear}, {1, 2, Easing::Linear}, {3, 4, Easing::Stay}},
       1.0,
       2.0f},
      {"shared time, then eased",
       {{1, 1, Easing::Linear}, {1, 2, Easing::Linear}, {3, 4, Easing::Stay}},
       2.0,
       3.0f},
      // The first two share a time and t lies before them: the first value holds
      // rather than an infinity or NaN.
      {"zero-length first segment",
       {{1, 1, Easing::Linear}, {1, 2, Easing::Linear}, {3, 4, Easing::Stay}},
       0.0,
       1.0f},
      {"expo at a keyframe is not its value", {{0, 0, Easing::ExpoIn}, {1, 1024, Easing::Stay}}, 0.0, 1.0f},
  };
  for (const auto& c : cases) {
    AnimFloat a = floats(c.keys);
    EXPECT_EQ(at(a, c.time), c.value) << c.name;
  }
}

TEST(Anim, NoKeyframesGivesNoValue) {
  // now_opt() tells a missing value apart from a real zero, while now() falls back to the zero
  // value of the type.
  EXPECT_EQ(AnimFloat().now_opt(), std::nullopt);
  EXPECT_EQ(AnimFloat().now(), 0.0f);
  EXPECT_EQ(AnimVector().now(), (Vector{0, 0}));
  EXPECT_EQ(AnimColor().now(), (Color{0, 0, 0, 0}));
  EXPECT_EQ(AnimText().now(), "");
  EXPECT_THROW(AnimFloat(std::vector<Keyframe<float>>{}), support::Panic);
  try {
    AnimFloat a{std::vector<Keyframe<float>>{}};
  } catch (const support::Panic& p) {
    EXPECT_EQ(p.payload(), "assertion failed: !keyframes.is_empty()");
  }
}

TEST(Anim, FixedIsConstant) {
  auto a = AnimFloat::fixed(5.0f);
  for (double t : {-100.0, -1.0, 0.0, 0.5, 1e9}) EXPECT_EQ(at(a, t), 5.0f) << t;
  auto c = AnimColor::fixed({1, 0.5f, 0.25f, 1});
  EXPECT_EQ(c.now(), (Color{1, 0.5f, 0.25f, 1}));
}

TEST(Anim, SeekingBackMatchesSeekingDirectly) {
  std::vector<std::tuple<double, float, Easing>> keys;
  for (int i = 0; i < 20; ++i) keys.emplace_back(i * 0.5, float(i * i), Easing::QuadOut);
  // One anim is dragged back and forth, so its cursor starts each seek from where the last one
  // left it. The times include a repeat, both sides of the keyframe range of 0 to 9.5, and a hit
  // on the last keyframe.
  AnimFloat walked = floats(keys);
  for (double t : {10.0, 1.0, 7.3, 7.3, -2.0, 4.75, 9.5, 0.25}) {
    walked.set_time(t);
    AnimFloat fresh = floats(keys);
    fresh.set_time(t);
    EXPECT_EQ(walked.now(), fresh.now()) << t;
    EXPECT_EQ(walked.cursor(), fresh.cursor()) << t;
  }
  // Equal keyframe times: the cursor rests on the last of them.
  AnimFloat same = floats({{0, 0, Easing::Linear},
                           {1, 1, Easing::Linear},
                           {1, 2, Easing::Linear},
                           {1, 3, Easing::Linear},
                           {2, 4, Easing::Stay}});
  same.set_time(1.0);
  EXPECT_EQ(same.cursor(), 3u);
  // Going back has to cross all three keyframes at time 1, from index 3 to index 0.
  same.set_time(0.5);
  EXPECT_EQ(same.cursor(), 0u);
}

TEST(Anim, ChainsAddUp) {
  auto head = AnimFloat::fixed(3.0f);
  auto one = floats({{0, 1, Easing::Linear}, {10, 11, Easing::Stay}});
  auto two = AnimFloat::fixed(2.0f);
  auto chained = AnimFloat::chain({std::move(head), std::move(one), std::move(two)});
  // At time 0 the sum is 3 + 1 + 2. At 5 the middle anim has reached 6, giving 3 + 6 + 2 = 11.
  EXPECT_EQ(chained.now(), 6.0f);
  chained.set_time(5.0);
  EXPECT_EQ(chained.now(), 11.0f);
  ASSERT_NE(chained.next(), nullptr);
  EXPECT_EQ(chained.next()->time(), 5.0);
  EXPECT_EQ(chained.next()->next()->time(), 5.0);
  EXPECT_EQ(chained.next()->next()->next(), nullptr);

  // A copy is deep: moving it does not move the original.
  AnimFloat copy = chained;
  copy.set_time(0.0);
  EXPECT_EQ(copy.now(), 6.0f);
  EXPECT_EQ(chained.now(), 11.0f);

  // An empty list gives an anim without value; chain replaces what elements had, so
  // the last element loses its own chain.
  EXPECT_EQ(AnimFloat::chain({}).now_opt(), std::nullopt);
  // Only the head of copy, worth 3, is taken over: 1 + 3 = 4. Had its old links survived, the sum
  // would be 7.
  auto again = AnimFloat::chain({AnimFloat::fixed(1.0f), std::move(copy)});
  EXPECT_EQ(again.now(), 4.0f);
  EXPECT_EQ(again.next()->next(), nullptr);
}

// Dropping the head of a chain by moving its chained anim into it keeps the rest.
TEST(Anim, AChainedAnimMovesIntoItsHead) {
  auto chained =
      AnimFloat::chain({AnimFloat::fixed(100.0f), floats({{0, 1, Easing::Linear}, {10, 11, Easing::Stay}}),
                        AnimFloat::fixed(2.0f)});
  // The source is owned by the object being assigned to, so the assignment must take its contents
  // out before the old chain is released. What remains at time 5 is 6 + 2 = 8.
  chained = std::move(*chained.next());
  chained.set_time(5.0);
  EXPECT_EQ(chained.now(), 8.0f);
  ASSERT_NE(chained.next(), nullptr);
  EXPECT_EQ(chained.next()->next(), nullptr);
}

TEST(Anim, EmptyAnimsStopAChain) {
  // A head without keyframes has no value, and setting its time stops there.
  auto headless = AnimFloat::chain({AnimFloat(), AnimFloat::fixed(1.0f)});
  headless.set_time(4.0);
  EXPECT_EQ(headless.now_opt(), std::nullopt);
  // Still at its initial 0, so the 4.0 never went past the head.
  EXPECT_EQ(headless.next()->time(), 0.0);

  // A chained anim without keyframes adds nothing, nor do the anims behind it.
  auto gap = AnimFloat::chain({AnimFloat::fixed(1.0f), AnimFloat(), AnimFloat::fixed(5.0f)});
  EXPECT_EQ(gap.now(), 1.0f);

  // Setting the time it already has stops the walk.
  auto chained =
      AnimFloat::chain({AnimFloat::fixed(0.0f), floats({{0, 0, Easing::Linear}, {1, 1, Easing::Stay}})});
  chained.set_time(0.0);
  EXPECT_EQ(chained.next()->time(), 0.0);
}

TEST(Anim, LongChainsDoNotRecurse) {
  // Setting the time, summing, copying and destroying must walk the links in a loop, as one stack
  // frame per link could exhaust the stack at this length. Floats hold whole numbers exactly up to
  // 2^24, so the sum of 200000 ones has no rounding.
  std::vector<AnimFloat> many;
  for (int i = 0; i < 200000; ++i) many.push_back(AnimFloat::fixed(1.0f));
  auto chained = AnimFloat::chain(std::move(many));
  chained.set_time(1.0);
  EXPECT_EQ(chained.now(), 200000.0f);
  AnimFloat copy = chained;
  EXPECT_EQ(copy.now(), 200000.0f);
  // Destruction of both runs here.
}

TEST(Anim, ColourAndTextChainsKeepTheHeadValue) {
  auto colours = AnimColor::chain({AnimColor::fixed({1, 1, 1, 1}), AnimColor::fixed({1, 0, 0, 1})});
  EXPECT_EQ(colours.now(), (Color{1, 1, 1, 1}));
  auto texts = AnimText::chain({AnimText::fixed("a"), AnimText::fixed("b")});
  EXPECT_EQ(texts.now(), "a");
  auto vectors = AnimVector::chain({AnimVector::fixed({1, 2}), AnimVector::fixed({3, 4})});
  EXPECT_EQ(vectors.now(), (Vector{4, 6}));
}

TEST(Anim, ColourAndVectorInterpolateComponentwiseUnclamped) {
  std::vector<Keyframe<Color>> k;
  k.emplace_back(0.0, Color{0, 1, 0, 0}, Easing::BackOut);
  k.emplace_back(1.0, Color{1, 0, 1, 1}, Easing::Stay);
  AnimColor c(std::move(k));
  c.set_time(0.5);
  Color v = c.now();
  // The expected progress comes from the same easing table, which permits an exact comparison.
  // Green runs from 1 to 0 and so becomes 1 - e.
  float e = EASINGS[static_cast<int>(Easing::BackOut)](0.5f);
  EXPECT_EQ(v, (Color{e, 1 - e, e, e}));
  c.set_time(0.8);  // BackOut overshoots past 1
  EXPECT_GT(c.now().r, 1.0f);
}

TEST(Anim, TextAnimShowsTheStoredTextOnTheLastKeyframe) {
  std::vector<Keyframe<std::string>> k;
  k.emplace_back(0.0, std::string("%P%1"), Easing::Linear);
  k.emplace_back(1.0, std::string("%P%3"), Easing::Stay);
  AnimText t(std::move(k));
  t.set_time(0.5);
  // Halfway between 1 and 3 prints 2, without the %P% marker. Past the last keyframe nothing is
  // tweened, so the marker shows as stored.
  EXPECT_EQ(t.now(), "2");
  t.set_time(2.0);
  EXPECT_EQ(t.now(), "%P%3");
}

TEST(TweenText, Examples) {
  struct Case {
    std::string a, b;
    float e;
    std::string out;
  };
  // Where one text is a prefix of the other, the length follows e. From "ab" to "abcd", 2 * 0.49 =
  // 0.98 adds nothing yet and 0.5 adds one character; shrinking back, 4 - 2 * 0.75 = 2.5 rounds up
  // to 3 and 0.76 leaves 2. Unrelated texts such as x and y still show the first one at 0.9. When
  // both start with %P%, the numbers behind it are interpolated: 1 + 1.5 * 0.5 prints as 1.750.
  const Case cases[] = {
      {"", "abc", 0.5f, "ab"},
      {"abc", "", 0.5f, "ab"},
      {"", "", 0.5f, ""},
      {"ab", "abcd", 0.49f, "ab"},
      {"ab", "abcd", 0.5f, "abc"},
      {"ab", "abcd", 1.0f, "abcd"},
      {"abcd", "ab", 0.2f, "abcd"},
      {"abcd", "ab", 0.75f, "abc"},
      {"abcd", "ab", 0.76f, "ab"},
      {"x", "y", 0.9f, "x"},
      {"x%P%", "y", 0.9f, "x"},
      {"", "abc", 1.5f, "abc"},
      {"", "abc", -0.5f, ""},
      {"", "abc", NAN, ""},
      {"%P%1", "%P%3", 0.5f, "2"},
      {"%P%1", "%P%2.5", 0.5f, "1.750"},
      {"%P%1", "%P%3", 1.0f, "3"},
      {"%P%1", "%P%3", 0.0f, "1"},
      {"%P%abc", "%P%3", 0.5f, "2"},  // abc counts as 0; 1.5 rounds to even
      {"%P%0", "%P%5", 0.5f, "2"},    // 2.5 rounds to even
      {"%P%-1", "%P%+3", 0.25f, "0"},
      {"%P%1", "%P%inf", 0.5f, "inf"},
      {"%P% 1", "%P%3", 0.5f, "2"},      // " 1" is no number
      {"%P%0", "%P%1e40", 0.5f, "inf"},  // too large for a float
      {"%P%1", "%P%3", NAN, "nan"},
      {"a%P%", "", 0.5f, "a"},
      {"ab%P%", "", 0.25f, "ab"},
      // Code points, not bytes: "é" and "日本" are single characters.
      {"", "日本語", 0.5f, "日本"},
      {"é", "éàü", 0.5f, "éà"},
      {"éàü", "é", 0.5f, "éà"},
      // Prefixes are byte-wise.
      {"ab", "abc", 0.0f, "ab"},
      {"abc", "abc", 0.7f, "abc"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tween_text(c.a, c.b, c.e), c.out) << "'" << c.a << "' -> '" << c.b << "' at " << c.e;
  }
}

TEST(TweenText, InvalidUtf8StaysInBounds) {
  const std::string odd[] = {"\x80\x80", "\xff", "a\xc3", "\xe6\x97", "\xc3\xa9\x80"};
  for (const auto& a : odd) {
    for (const auto& b : odd) {
      for (float e : {-1.0f, 0.0f, 0.3f, 0.5f, 1.0f, 2.0f}) {
        std::string s = tween_text(a, b, e);
        // The check is on length alone: a result longer than the longer input would mean that
        // bytes were read past an end or made up.
        EXPECT_LE(s.size(), std::max(a.size(), b.size()));
      }
      EXPECT_LE(tween_text("", a, 0.5f).size(), a.size());
      // a + b begins with a, which forces the shrinking prefix case.
      EXPECT_LE(tween_text(a + b, a, 0.5f).size(), a.size() + b.size());
    }
  }
}
