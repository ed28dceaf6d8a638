/*
 * Feeds hand-made touches to the buttons and checks the clicks, animation, long presses and sounds
 * that follow, and reads the batched vertices back to check what was drawn. A button has to be set
 * or rendered before a touch can hit it, because its hit quad is recorded then, under the
 * transform in force. Times are passed in as plain numbers, so nothing here waits for a clock. The
 * reduced-motion flag and the button sound are shared between tests, and the fixture resets both
 * after each one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ui/testing/ui_fixture.h"
#include "ui/buttons.h"
#include "ui/sound.h"
#include "framework/math.h"
#include "quiet_audio.h"

namespace {

using framework::Rect;
using framework::Touch;
using framework::TouchPhase;
using framework::Vec2;
using namespace ui;
using uitest::UiTest;

Touch touch(std::uint64_t id, TouchPhase phase, float x, float y) { return {id, phase, {x, y}, 0}; }

// The box starts inside out, with its minimum at the largest float and its maximum at the lowest,
// so the first vertex sets all four sides. It has to be lowest() and not min(), which is the
// smallest positive float and would be wrong for boxes left of or above zero. A box that took no
// vertex stays inside out.
struct Bounds {
  float x0 = std::numeric_limits<float>::max(), y0 = std::numeric_limits<float>::max();
  float x1 = std::numeric_limits<float>::lowest(), y1 = std::numeric_limits<float>::lowest();
};

void extend(Bounds& b, const framework::QuadVertex& v) {
  b.x0 = std::min(b.x0, v.position[0]);
  b.y0 = std::min(b.y0, v.position[1]);
  b.x1 = std::max(b.x1, v.position[0]);
  b.y1 = std::max(b.y1, v.position[1]);
}

// Clicks play the button sound on the group's quiet UI audio (quiet_audio.h).
class Buttons : public UiTest {
 protected:
  // REDUCED_MOTION is a global that some tests switch on; left set, it would change the animations
  // of whichever test runs next. The button sound is emptied before the UI audio is released, and
  // the base fixture is torn down last.
  void TearDown() override {
    set_ui_sound(UiSound::Button, std::nullopt);
    release_ui_audio();
    REDUCED_MOTION = false;
    UiTest::TearDown();
  }

  // Where the batcher stands, so that later geometry can be told apart even when it is
  // appended to the draw call that was open.
  struct Mark {
    std::size_t call = 0, vertex = 0;
  };
  Mark mark() {
    const std::size_t n = quad().draw_calls_count();
    // The last open call is marked together with its current length. With two calls batched, the
    // second holding 8 vertices, the mark is {1, 8}: since() then skips those 8 and takes whatever
    // follows them, in that call or later ones.
    return n == 0 ? Mark{} : Mark{n - 1, quad().draw_call(n - 1).vertices.size()};
  }
  // The vertices batched since `m`, each with whether it belongs to a shadow quad.
  std::vector<std::pair<framework::QuadVertex, bool>> since(Mark m) {
    std::vector<std::pair<framework::QuadVertex, bool>> out;
    const auto shadow = shadow_material();
    for (std::size_t i = m.call; i < quad().draw_calls_count(); ++i) {
      auto dc = quad().draw_call(i);
      // Shadows are told apart by their pipeline. Without a shadow material, no vertex counts as
      // shadow.
      const bool is_shadow = shadow && dc.pipeline == shadow->pipeline;
      // Just the marked call is entered part-way; calls after it are new and are read from their
      // first vertex.
      for (std::size_t k = i == m.call ? m.vertex : 0; k < dc.vertices.size(); ++k)
        out.emplace_back(dc.vertices[k], is_shadow);
    }
    return out;
  }
  // Whatever is not shadow counts as face, so text drawn on a button would widen this box too.
  Bounds face_bounds(Mark m) {
    Bounds b;
    for (const auto& [v, shadow] : since(m))
      if (!shadow) extend(b, v);
    return b;
  }
  // Gives nullopt when no shadow vertex was batched, which is how a test tells a missing shadow
  // from one of no extra size.
  std::optional<Bounds> shadow_bounds(Mark m) {
    std::optional<Bounds> out;
    for (const auto& [v, shadow] : since(m))
      if (shadow) extend(out ? *out : out.emplace(), v);
    return out;
  }
};

// clicks[i] is what touch() must return for touches[i], so the two lists of a case need the same
// length. A press follows one finger at a time: leaving the rect, a cancel or another finger ends
// it, and a finger that starts inside takes it over.
TEST_F(Buttons, PressSequences) {
  const Rect rect{0, 0, 0.5f, 0.5f};
  struct Case {
    std::string name;
    std::vector<Touch> touches;
    std::vector<bool> clicks;
  };
  // The rect spans 0 to 0.5 on both axes, edges included, so points at 0.7 or 0.9 are misses.
  const std::vector<Case> cases = {
      {"press and release inside",
       {touch(1, TouchPhase::Started, 0.1f, 0.1f), touch(1, TouchPhase::Moved, 0.2f, 0.2f),
        touch(1, TouchPhase::Ended, 0.2f, 0.2f)},
       {false, false, true}},
      {"out and back in does not restore the press",
       {touch(1, TouchPhase::Started, 0.1f, 0.1f), touch(1, TouchPhase::Moved, 0.7f, 0.1f),
        touch(1, TouchPhase::Moved, 0.2f, 0.1f), touch(1, TouchPhase::Ended, 0.2f, 0.1f)},
       {false, false, false, false}},
      {"started outside, ended inside",
       {touch(1, TouchPhase::Started, 0.7f, 0.1f), touch(1, TouchPhase::Ended, 0.2f, 0.2f)},
       {false, false}},
      {"a second finger lifting anywhere releases the first",
       {touch(1, TouchPhase::Started, 0.1f, 0.1f), touch(2, TouchPhase::Started, 0.9f, 0.9f),
        touch(2, TouchPhase::Ended, 0.9f, 0.9f), touch(1, TouchPhase::Ended, 0.1f, 0.1f)},
       {false, false, false, false}},
      {"a second finger starting inside takes over",
       {touch(1, TouchPhase::Started, 0.1f, 0.1f), touch(2, TouchPhase::Started, 0.3f, 0.3f),
        touch(2, TouchPhase::Ended, 0.3f, 0.3f)},
       {false, false, true}},
      {"the first finger after a take-over does not click",
       {touch(1, TouchPhase::Started, 0.1f, 0.1f), touch(2, TouchPhase::Started, 0.3f, 0.3f),
        touch(1, TouchPhase::Ended, 0.1f, 0.1f)},
       {false, false, false}},
      {"cancelled",
       {touch(1, TouchPhase::Started, 0.1f, 0.1f), touch(1, TouchPhase::Cancelled, 0.1f, 0.1f),
        touch(1, TouchPhase::Ended, 0.1f, 0.1f)},
       {false, false, false}},
      {"on the corner and the far edges counts as inside",
       {touch(1, TouchPhase::Started, 0.5f, 0.5f), touch(1, TouchPhase::Ended, 0.5f, 0.0f)},
       {false, true}},
      {"a NaN position never hits",
       {touch(1, TouchPhase::Started, std::nanf(""), 0.1f), touch(1, TouchPhase::Ended, std::nanf(""), 0.1f)},
       {false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new button for each case keeps a press left open by one sequence from leaking into the
    // next.
    Ui ui = make_ui();
    RectButton button;
    button.set(ui, rect);
    for (std::size_t i = 0; i < c.touches.size(); ++i)
      EXPECT_EQ(button.touch(c.touches[i]), c.clicks[i]) << i;
  }
}

// Hits are tested against the rect as it lands on screen after both matrices, not against the rect
// passed to set().
TEST_F(Buttons, QuadFollowsTheTransformAndBothMatrices) {
  const Rect rect{0, 0, 0.4f, 0.2f};
  struct Case {
    std::string name;
    Mat3 transform;
    framework::Mat4 gl;
    Vec2 inside, outside;
  };
  // Zoomed out, the 0.4 by 0.2 rect covers 0.2 by 0.1, so (0.19, 0.09) is just inside; mirrored,
  // it covers x from -0.4 to 0. In the perspective case w is 1 + 0.5x, which is 1.2 at the far
  // edge, so that edge lands at 0.4 / 1.2 = 0.333 and x = 0.38 misses although the flat rect would
  // hold it.
  const std::vector<Case> cases = {
      // 50 % zoom: only the drawn (smaller) area hits.
      {"zoomed out", Mat3::scale(0.5f, 0.5f), framework::Mat4::identity(), {0.19f, 0.09f}, {0.3f, 0.15f}},
      // A mirroring transform reverses the winding.
      {"mirrored", Mat3::scale(-1, 1), framework::Mat4::identity(), {-0.3f, 0.1f}, {0.3f, 0.1f}},
      {"the 4x4 matrix first",
       Mat3::translation(0, 1),
       framework::Mat4::translation(1, 0, 0),
       {1.2f, 1.1f},
       {0.2f, 0.1f}},
      {"perspective",
       Mat3{{1, 0, 0, 0, 1, 0, 0.5f, 0, 1}},
       framework::Mat4::identity(),
       {0.3f / 1.2f, 0.1f / 1.2f},
       {0.38f, 0.1f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ui ui = make_ui();
    ui.transform = c.transform;
    ui.gl_matrix = c.gl;
    RectButton button;
    EXPECT_FALSE(button.contains(c.inside));  // never drawn: never hit
    button.set(ui, rect);
    EXPECT_TRUE(button.contains(c.inside));
    EXPECT_FALSE(button.contains(c.outside));
  }
  // A transform sending w to 0 gives a quad that holds nothing.
  Ui ui = make_ui();
  // The zero bottom row makes w zero at all four corners, so the perspective division has no
  // finite result.
  ui.transform = Mat3{{1, 0, 0, 0, 1, 0, 0, 0, 0}};
  RectButton button;
  button.set(ui, rect);
  EXPECT_FALSE(button.contains({0.1f, 0.1f}));
}

// Progress is 1 at rest and 0 when fully pressed, and a run between them takes 0.2 s. Pressed at
// 1.0, the button is halfway at 1.1 and down at 1.2; released at 2.0, it is halfway up at 2.1.
TEST_F(Buttons, ProgressRunsDownWhilePressedAndBackOnRelease) {
  ShadowButton b;
  Ui ui = make_ui();
  // Rendered once so that the button has a quad for the touches below to hit.
  b.render(ui, {0, 0, 0.2f, 0.1f}, 0, [](Ui&, const Path&) {});
  EXPECT_FLOAT_EQ(b.progress(0), 1);
  b.touch(touch(1, TouchPhase::Started, 0.1f, 0.05f), 1.0f);
  EXPECT_TRUE(b.pressed);
  EXPECT_NEAR(b.progress(1.1f), 0.5f, 1e-5);
  EXPECT_NEAR(b.progress(1.2f), 0.0f, 1e-5);
  EXPECT_FLOAT_EQ(b.progress(1.3f), 0);
  // A finished run leaves no start time behind; the value then rests on the pressed state alone.
  EXPECT_FALSE(b.animation_start);
  EXPECT_TRUE(b.touch(touch(1, TouchPhase::Ended, 0.1f, 0.05f), 2.0f));
  EXPECT_NEAR(b.progress(2.1f), 0.5f, 1e-5);
  EXPECT_FLOAT_EQ(b.progress(2.5f), 1);

  // With reduced motion it jumps.
  REDUCED_MOTION = true;
  b.touch(touch(2, TouchPhase::Started, 0.1f, 0.05f), 3.0f);
  // Asked at the very time of the touch, where an animated run would still be at its start.
  EXPECT_FLOAT_EQ(b.progress(3.0f), 0);
  b.touch(touch(2, TouchPhase::Cancelled, 0.1f, 0.05f), 3.05f);
  EXPECT_FLOAT_EQ(b.progress(3.05f), 1);
}

TEST_F(Buttons, PressedButtonSinksShrinksAndLosesItsShadow) {
  const Rect rect{0, 0, 0.4f, 0.2f};
  const auto fill = [](Ui& ui, const Path& path) { ui.fill_path(path, WHITE); };
  struct Case {
    std::string name;
    bool reduced;
    bool pressed;
    float scale;  // of the face about the centre
    float sink;
    float shadow_growth;  // 3 × elevation on each side
  };
  const std::vector<Case> cases = {
      {"at rest", false, false, 1, 0, 0.015f},
      {"fully pressed", false, true, 0.96f, 0.004f, 0},
      {"pressed, reduced motion: full size, lower, no shadow", true, true, 1, 0.004f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    REDUCED_MOTION = c.reduced;
    ShadowButton b;
    {
      Ui ui = make_ui();
      // This first render gives the touch a quad to hit. It comes before the mark, so its vertices
      // stay out of the measured bounds.
      b.render(ui, rect, 0, fill);
    }
    if (c.pressed) b.touch(touch(1, TouchPhase::Started, 0.2f, 0.1f), 0);
    Ui ui = make_ui();
    const Mat3 before = ui.transform;
    const Mark from = mark();
    // Drawn a full second after the press, long past the 0.2 s run, so the pressed values are the
    // final ones.
    b.render(ui, rect, 1, fill);
    // The sink and the scale must not leak into what the caller draws next.
    EXPECT_EQ(ui.transform, before);
    const Bounds f = face_bounds(from);
    EXPECT_NEAR(f.x1 - f.x0, 0.4f * c.scale, 1e-4);
    EXPECT_NEAR(f.y1 - f.y0, 0.2f * c.scale, 1e-4);
    EXPECT_NEAR((f.y0 + f.y1) / 2, 0.1f + c.sink, 1e-4);
    const auto s = shadow_bounds(from);
    // Even a pressed button batches shadow vertices; with no growth left, their box coincides with
    // the face.
    ASSERT_TRUE(s);
    // The shadow is drawn under the press scale too.
    EXPECT_NEAR(s->x1 - s->x0, 0.4f * c.scale + 2 * c.shadow_growth, 1e-4);
    EXPECT_NEAR((s->y0 + s->y1) / 2, 0.1f + c.sink, 1e-4);
    // The hit quad is sunk but not scaled.
    ASSERT_TRUE(b.inner.quad);
    // While the drawn face of a pressed button spans 0.008 to 0.392, the hit quad keeps the full 0
    // to 0.4, so a finger near the edge stays inside as the face shrinks.
    EXPECT_NEAR((*b.inner.quad)[0].x, 0, 1e-6);
    EXPECT_NEAR((*b.inner.quad)[0].y, c.sink, 1e-6);
    EXPECT_NEAR((*b.inner.quad)[2].x, 0.4f, 1e-6);
  }

  // Flat: no sink; reduced motion draws the face unchanged.
  for (const bool reduced : {false, true}) {
    SCOPED_TRACE(reduced);
    REDUCED_MOTION = reduced;
    ShadowButton b;
    {
      Ui ui = make_ui();
      b.render_flat(ui, rect, 0, fill);
    }
    b.touch(touch(1, TouchPhase::Started, 0.2f, 0.1f), 0);
    Ui ui = make_ui();
    const Mark from = mark();
    b.render_flat(ui, rect, 1, fill);
    const Bounds f = face_bounds(from);
    // 0.384 is 0.4 × 0.96, the same press scale as with a shadow; the centre checked next stays at
    // 0.1 because a flat button does not sink.
    EXPECT_NEAR(f.x1 - f.x0, reduced ? 0.4f : 0.384f, 1e-4);
    EXPECT_NEAR((f.y0 + f.y1) / 2, 0.1f, 1e-4);
    EXPECT_FALSE(shadow_bounds(from));
  }
}

// Covers both ways a long press can fire: from a touch event, through touch_long_press, and from a
// frame check when the finger sends no new events. Both work on the same state, so a press that
// fired in one does not fire again in the other.
TEST_F(Buttons, LongPress) {
  struct Step {
    Touch touch;
    float t;
    bool fired;
  };
  struct Case {
    std::string name;
    std::vector<Step> steps;
    float check_at;  // a frame check after the steps
    bool check_fires;
  };
  // The height is fixed at 0.05, inside the button, so drift in these cases is horizontal only.
  const auto at = [](TouchPhase p, float x, float t, bool fired = false) {
    return Step{touch(1, p, x, 0.05f), t, fired};
  };
  // Drift is measured from where the finger started: 0.1 to 0.115 is 0.015 and still counts as
  // held, while 0.13 is 0.03 away and gives the long press up for good, even when the finger is
  // back at 0.1 by 0.6 s. The time limit is strict, so 0.5 s does not fire and 0.51 s does.
  const std::vector<Case> cases = {
      {"held within 0.02 past 0.5 s fires once",
       {at(TouchPhase::Started, 0.1f, 0), at(TouchPhase::Moved, 0.115f, 0.3f),
        at(TouchPhase::Stationary, 0.115f, 0.51f, true), at(TouchPhase::Stationary, 0.115f, 0.9f)},
       1.0f,
       false},
      {"exactly 0.5 s has not fired yet",
       {at(TouchPhase::Started, 0.1f, 0), at(TouchPhase::Stationary, 0.1f, 0.5f)},
       0.5f,
       false},
      {"a finger held still fires from the frame check", {at(TouchPhase::Started, 0.1f, 0)}, 0.6f, true},
      {"a drift of 0.03 never fires",
       {at(TouchPhase::Started, 0.1f, 0), at(TouchPhase::Moved, 0.13f, 0.1f),
        at(TouchPhase::Moved, 0.1f, 0.6f)},
       0.7f,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShadowButton b;
    Ui ui = make_ui();
    b.render(ui, {0, 0, 0.4f, 0.2f}, 0, [](Ui&, const Path&) {});
    LongPressState state;
    for (const Step& s : c.steps) {
      // The ordinary touch comes first, and a touch that already counted as a click is not offered
      // to the long press.
      if (b.touch(s.touch, s.t)) continue;
      EXPECT_EQ(b.touch_long_press(s.touch, s.t, state), s.fired) << s.t;
      if (s.fired) {
        // Firing empties the state, which is why the later step at 0.9 s and the frame check at
        // 1.0 s stay quiet.
        EXPECT_FALSE(state);
        EXPECT_FALSE(b.pressed);  // the button rises while the finger stays
        EXPECT_TRUE(b.inner.pressing);
      }
    }
    EXPECT_EQ(b.check_long_press(c.check_at, state), c.check_fires);
  }
}

// The text size is the given size times 1 - (1 - height / reference)^1.3. At half the reference
// height that is 0.5 × (1 - 0.406), about 0.297; at full height the factor is 1. A height of twice
// the reference would raise -1 to a fractional power, hence the case that expects the full size.
TEST_F(Buttons, TextLabelChip) {
  struct Case {
    std::string name;
    bool chosen;
    float height, reference;
    float size;
    std::array<std::uint8_t, 4> chip, text;
  };
  const std::vector<Case> cases = {
      {"chosen: white chip, grey text, own height",
       true,
       0.1f,
       0.1f,
       0.5f,
       {255, 255, 255, 255},
       {76, 76, 76, 255}},
      {"plain: dark chip, white text, shrunk",
       false,
       0.05f,
       0.1f,
       0.5f * (1 - std::pow(0.5f, 1.3f)),
       {0, 0, 0, 102},
       {255, 255, 255, 255}},
      // A rect taller than its reference keeps the full size instead of a NaN.
      {"taller than the reference", false, 0.2f, 0.1f, 0.5f, {0, 0, 0, 102}, {255, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Runs from -0.3 to 0.3, so the glyphs are expected to centre on x = 0.
    const Rect rect{-0.3f, 0, 0.6f, c.height};
    const TextLabel label = ShadowButton::text_label("Filter", rect, c.chosen, 0.5f, c.reference);
    EXPECT_NEAR(label.text_size(), c.size, 1e-6);
    Ui ui = make_ui();
    const Mark from = mark();
    ShadowButton b;
    b.render_flat(ui, rect, 0, label);
    const auto drawn = since(from);
    ASSERT_FALSE(drawn.empty());
    const auto rgba = [](const framework::QuadVertex& v) {
      return std::array<std::uint8_t, 4>{v.color[0], v.color[1], v.color[2], v.color[3]};
    };
    // The chip first, then the glyphs, centred on the rect.
    EXPECT_EQ(rgba(drawn.front().first), c.chip);
    EXPECT_EQ(rgba(drawn.back().first), c.text);
    Bounds glyphs;
    // Glyph vertices are picked out by colour, which works because chip and text differ in colour
    // in each case.
    for (const auto& [v, shadow] : drawn)
      if (rgba(v) == c.text) extend(glyphs, v);
    EXPECT_NEAR((glyphs.x0 + glyphs.x1) / 2, 0, 0.02f);
    EXPECT_NEAR((glyphs.y0 + glyphs.y1) / 2, c.height / 2, 0.02f);
  }
}

// The button slot holds a sound with a ring of one on the device that is never pumped:
// after a click the ring is full, so whether a click was queued shows in a probe play.
class ButtonSounds : public Buttons {
 protected:
  // Fills the slot afresh; true when `click` queued a play of it.
  template <class F>
  bool clicks(F&& click) {
    // Made anew on each call: a queued click, or the probe itself, fills the single place, and a
    // used sound would report a click that never came.
    audio::Sfx probe =
        support::must(ui_audio().get_mut().create_sfx(
                          audio::AudioClip::from_frames(std::vector<audio::StereoFrame>(64), 48000), 1),
                      "sfx");
    set_ui_sound(UiSound::Button, probe);
    click();
    // A refused play means the click already took the only place, so failure here is the sign of a
    // heard click.
    return !audio::Sfx(probe).play({}).has_value();
  }
};

// The sound belongs to ShadowButton, not to the hit test beneath it: a bare RectButton reports its
// click in silence.
TEST_F(ButtonSounds, OnlyAShadowButtonWithItsFlagPlaysTheClick) {
  const Rect rect{0, 0, 0.4f, 0.2f};
  struct Case {
    std::string name;
    bool play_sound;
    bool inside;
    bool heard;
  };
  for (const Case& c : std::vector<Case>{{"a click", true, true, true},
                                         {"a silent button", false, true, false},
                                         {"a miss", true, false, false}}) {
    SCOPED_TRACE(c.name);
    ShadowButton b;
    b.play_sound = c.play_sound;
    const float x = c.inside ? 0.1f : 0.9f;
    EXPECT_EQ(clicks([&] {
                Ui ui = make_ui();
                b.render(ui, rect, 0, [](Ui&, const Path&) {});
                b.touch(touch(1, TouchPhase::Started, x, 0.1f), 0);
                // The result depends on the hit alone, so a silent button still reports its click.
                EXPECT_EQ(b.touch(touch(1, TouchPhase::Ended, x, 0.1f), 0.1f), c.inside);
              }),
              c.heard);
  }
  EXPECT_FALSE(clicks([&] {
    Ui ui = make_ui();
    RectButton r;
    r.set(ui, rect);
    r.touch(touch(1, TouchPhase::Started, 0.1f, 0.1f));
    EXPECT_TRUE(r.touch(touch(1, TouchPhase::Ended, 0.1f, 0.1f)));
  }));
  // A long press is heard too.
  ShadowButton b;
  LongPressState state;
  EXPECT_TRUE(clicks([&] {
    Ui ui = make_ui();
    b.render(ui, rect, 0, [](Ui&, const Path&) {});
    b.touch(touch(1, TouchPhase::Started, 0.1f, 0.1f), 0);
    // The long press has to see the start of the touch as well, or the frame check below would
    // have nothing to time. The sound then comes from that check, with the finger still down.
    b.touch_long_press(touch(1, TouchPhase::Started, 0.1f, 0.1f), 0, state);
    EXPECT_TRUE(b.check_long_press(0.6f, state));
  }));
}

}  // namespace
