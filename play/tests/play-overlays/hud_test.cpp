// The play HUD on the recording GL table: what it shows and where, its slide, the pause
// press with its double tap, and its elements carried by judge lines.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "audio/queue.h"
#include "ui/testing/ui_fixture.h"
#include "ui/frame_input.h"
#include "play/game_harness.h"
#include "scene/game/hud.h"

namespace {

using chart::core::UIElement;
using framework::QuadVertex;
using framework::Vec2;
using play::scene::GameMode;
using play::scene::GameScene;
using play::scene::GameState;
using ui::Ui;

constexpr float kA = 16.0f / 9.0f;  // the chart area of a 1280 × 720 window
// Chart coordinates run from -1 to 1 in x and from -1/kA to 1/kA in y, growing downwards. So kTop
// is -0.5625 and the height unit kU is 0.01125.
constexpr float kTop = -1 / kA, kU = 0.02f / kA;
constexpr float kInf = std::numeric_limits<float>::infinity();

// One text with all that decides where its glyphs land. The anchor is the fraction of the text's
// box that sits at `pos`: (1, 0) hangs the text left of and below the point, (0, 1) right of and
// above it.
struct Spot {
  std::string text;
  Vec2 pos;
  Vec2 anchor;
  float size = 1;
  std::optional<float> max_width = std::nullopt;
};

// The tests compare geometry: the HUD's vertices are recorded, then a text expected in it is drawn
// alone and its vertices are searched for in the first recording. A text therefore passes only if
// its glyphs land within the tolerance of the place a plain draw gives them.
class Hud : public playtest::HeadlessTest {
 protected:
  // The base class comes first, because the painter and the event subscription need the context it
  // sets up.
  void SetUp() override {
    HeadlessTest::SetUp();
    ui::forget_materials_for_tests();
    painter.emplace(support::must(ui::TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt),
                                  "painter"));
    // Presses reach these tests only through touch_event, so mouse input must not add touches of
    // its own.
    framework::set_simulate_mouse_with_touch(false);
    ui::collect_frame_input();  // subscribes to the window's events
    clock.reset();
  }
  // The HUD painter's slot lives outside the fixture; left filled, it would change the font in
  // whichever test runs next. Both painters go before the base class takes its part down.
  void TearDown() override {
    ui::hud_painter_slot().clear();
    painter.reset();
    HeadlessTest::TearDown();
  }

  // Puts the scene straight into Playing, so that no intro slide shifts the elements. `fix`
  // selects which pivots and anchors the elements use when a judge line carries them.
  std::unique_ptr<GameScene> play(engine::config::Config config = {}, bool fix = false) {
    chart::ChartInfo info;
    info.name = "Name";
    info.level = "IN Lv.12";
    info.use_attach_ui_fix = fix;
    auto s = scene(GameMode::Normal, 2, config, info);
    s->res.aspect_ratio = kA;
    s->state = GameState::Playing;
    return s;
  }

  framework::QuadGl& quad() { return framework::get_context().quad_gl; }
  // Each call builds a new Ui, so a transform or alpha left behind by one draw can't reach the
  // next.
  Ui ui() { return Ui(*painter, engine::Viewport{0, 0, 1280, 720}); }

  // Every vertex `f` hands the batcher, which is emptied before and after.
  std::vector<QuadVertex> drawn(const std::function<void(Ui&)>& f) {
    quad().reset();
    Ui u = ui();
    f(u);
    std::vector<QuadVertex> out;
    // The draw calls are joined in the order they were made, so a vertex's index tells when it was
    // drawn. The tests of the fixed text (first) and of the bar (last) rely on this. The vertices
    // are copied out before the batcher is emptied.
    for (std::size_t i = 0; i < quad().draw_calls_count(); ++i) {
      const auto dc = quad().draw_call(i);
      out.insert(out.end(), dc.vertices.begin(), dc.vertices.end());
    }
    quad().reset();
    return out;
  }
  std::vector<QuadVertex> hud(GameScene& s) {
    return drawn([&](Ui& u) { play::scene::draw_hud(s, clock, u); });
  }
  // The glyphs of one text on its own, in the Ui's painter unless another is given.
  std::vector<QuadVertex> text(const Spot& t, ui::TextPainter* with = nullptr) {
    // This empties the batcher, so the HUD's own vertices must have been taken with hud()
    // beforehand.
    auto v = drawn([&](Ui& u) {
      auto d = u.text(t.text);
      d.pos(t.pos.x, t.pos.y).anchor(t.anchor.x, t.anchor.y).size(t.size).max_width(t.max_width);
      (void)d.draw_with(with ? *with : *u.text_painter);
    });
    // find_run never finds an empty run, so a case expecting a text to be absent would pass
    // without having tested anything.
    EXPECT_FALSE(v.empty()) << t.text << " draws no glyph";
    return v;
  }
  // With the default position and anchor the box is relative to the text's origin. Its x and y
  // need not be 0, which is why the pivot sums below add them to half the width or height.
  ui::Rect measure(const std::string& t, float size, Vec2 pos = {0, 0}, Vec2 anchor = {0, 0}) {
    Ui u = ui();
    return u.text(t).size(size).pos(pos.x, pos.y).anchor(anchor.x, anchor.y).measure();
  }

  // Puts clock time t on the clock.
  void at(double t) { now = 100.0 + t; }

  // A line that carries `elements`.
  static void carry(GameScene& s, chart::core::JudgeLine line, std::initializer_list<UIElement> elements) {
    // The line goes in first, so that size() - 1 is its index. Elements refer to their line by
    // index, so several can share one, and adding further lines doesn't disturb them.
    s.chart.lines.push_back(std::move(line));
    for (UIElement e : elements)
      s.chart.attach_ui[static_cast<std::size_t>(e)] = static_cast<std::uint32_t>(s.chart.lines.size() - 1);
  }

  // Window pixels of a point of the chart area, which here fills the window.
  void touch_at(Vec2 p, std::uint64_t id = 1) {
    // For the pause button at (-0.94, -0.499) this gives x = 0.03 × 1280 = 38.4 and y = 0.1127 / 2
    // × 720 ≈ 40.6.
    const float x = (p.x + 1) / 2 * 1280, y = (p.y * kA + 1) / 2 * 720;
    // Start and end are both queued before the input is collected, so one frame sees the whole
    // tap, and the id is free again for the next one.
    stage->touch_event(*ctx, window::WindowTouchPhase::Started, id, x, y, now);
    stage->touch_event(*ctx, window::WindowTouchPhase::Ended, id, x, y, now);
    ui::collect_frame_input();
  }

  // Optional because it can only be created once SetUp has a context, and must be gone before that
  // context is.
  std::optional<ui::TextPainter> painter;
};

// Colour and texture coordinates are left out on purpose: a text that is faded, tinted or fully
// transparent is still found, and the tests check its colour separately.
bool same_place(const QuadVertex& a, const QuadVertex& b, float tol) {
  return std::fabs(a.position[0] - b.position[0]) <= tol && std::fabs(a.position[1] - b.position[1]) <= tol;
}

// Where `run` appears in `all` as consecutive vertices at the same places.
std::optional<std::size_t> find_run(const std::vector<QuadVertex>& all, const std::vector<QuadVertex>& run,
                                    float tol = 1e-5f) {
  // The size check comes first because an empty run would otherwise match at index 0.
  if (run.empty() || run.size() > all.size()) return std::nullopt;
  // Adding on the left avoids an unsigned subtraction. With 12 vertices and a run of 4, i goes
  // from 0 to 8.
  for (std::size_t i = 0; i + run.size() <= all.size(); ++i) {
    bool ok = true;
    for (std::size_t j = 0; ok && j < run.size(); ++j) ok = same_place(all[i + j], run[j], tol);
    if (ok) return i;
  }
  return std::nullopt;
}

TEST_F(Hud, TextsAndTheirPlaces) {
  // In numbers: the score's top is at -0.53775, the combo number's at -0.54, and the bottom of the
  // name and level at 0.531.
  const float ys = kTop + 2.2f * kU, yn = kTop + 2 * kU, yb = 1 / kA - 2.8f * kU;
  const Spot score0{"0000000", {0.97f, ys}, {1, 0}, 0.8f};
  const Spot name{"Name", {-0.97f, yb}, {0, 1}, 0.5f, 0.8f};
  const Spot level{"IN Lv.12", {0.97f, yb}, {1, 1}, 0.5f};
  auto accuracy = [&](std::string t) { return Spot{std::move(t), {0.97f, ys + 0.07f}, {1, 0}, 0.4f}; };
  // The label hangs 0.01 below the measured box of the number, so its place depends on which
  // digits stand above it and has to be worked out for each number.
  auto combo_label = [&](const char* number, const char* label) {
    const auto r = measure(number, 1.0f, {0, yn}, {0.5f, 0});
    return Spot{label, {0, r.y + r.h + 0.01f}, {0.5f, 0}, 0.4f};
  };
  // Takes the spot by value, so score0, name and level keep their resting places for the other
  // cases.
  auto moved = [](Spot t, float dy) {
    t.pos.y += dy;
    return t;
  };
  struct Shown {
    // False means the text must not appear at this place; it may still be drawn elsewhere, as the
    // score is in the intro's first frame.
    Spot spot;
    bool shown = true;
  };
  struct Case {
    const char* name;
    std::function<void(GameScene&, engine::config::Config&)> setup;
    std::vector<Shown> expect;
  };
  // The expected scores fit 900000 for the share of notes in the first count plus 100000 for the
  // share of the longest combo. 1000 and 3345 of 100000 give 9000 + 3345 = 12345, and 40 of 40
  // gives 1000000. The accuracies fit the first count alone: 197 / 200 = 98.5 %, 11 / 200 = 5.5 %.
  auto judged = [](std::array<std::uint32_t, 4> counts, std::uint32_t max_combo, std::uint32_t notes) {
    return [=](GameScene& s, engine::config::Config&) {
      s.judge.counts = counts;
      s.judge.max_combo = max_combo;
      s.judge.num_of_notes = notes;
    };
  };
  // Wraps another setup, so that accuracy can be switched on together with any set of counts.
  auto show_acc = [](auto then) {
    return [=](GameScene& s, engine::config::Config& c) {
      c.show_acc = true;
      then(s, c);
    };
  };
  // The time has to be set along with the state, since the slide is a function of the clock. The
  // clock isn't put back between cases.
  auto state_at = [this](GameState st, double t) {
    return [=, this](GameScene& s, engine::config::Config&) {
      s.state = st;
      at(t);
    };
  };
  const std::vector<Case> cases{
      {"a combo of 2 shows no counter",
       [](GameScene& s, auto&) { s.judge.combo = 2; },
       {{{"2", {0, yn}, {0.5f, 0}, 1.0f}, false}, {combo_label("2", "COMBO"), false}}},
      {"a combo of 3 shows the number and COMBO below it",
       [](GameScene& s, auto&) { s.judge.combo = 3; },
       {{{"3", {0, yn}, {0.5f, 0}, 1.0f}}, {combo_label("3", "COMBO")}}},
      {"autoplay labels the counter",
       [](GameScene& s, engine::config::Config& c) {
         s.judge.combo = 12;
         c.mods.insert(engine::config::Mods::AUTOPLAY);
       },
       {{{"12", {0, yn}, {0.5f, 0}, 1.0f}},
        {combo_label("12", "AUTOPLAY")},
        {combo_label("12", "COMBO"), false}}},
      {"a score of 12345 in seven digits",
       judged({1000, 0, 0, 0}, 3345, 100000),
       {{{"0012345", {0.97f, ys}, {1, 0}, 0.8f}}}},
      {"all notes Perfect", judged({40, 0, 0, 0}, 40, 40), {{{"1000000", {0.97f, ys}, {1, 0}, 0.8f}}}},
      {"no accuracy unless asked", [](auto&, auto&) {}, {{accuracy("100.00%"), false}, {name}, {level}}},
      {"nothing judged reads 100.00%", show_acc([](auto&, auto&) {}), {{accuracy("100.00%")}}},
      {"98.5 % reads 98.50%", show_acc(judged({197, 0, 3, 0}, 197, 200)), {{accuracy("98.50%")}}},
      {"5.5 % reads 05.50%", show_acc(judged({11, 0, 0, 189}, 11, 200)), {{accuracy("05.50%")}}},
      {"the intro's first frame: top up, bottom down by 0.4",
       state_at(GameState::Starting, 0.0),
       {{moved(score0, -0.4f)}, {moved(name, 0.4f)}, {moved(level, 0.4f)}, {score0, false}}},
      {"0.7 s into the intro: in place", state_at(GameState::Starting, 0.7), {{score0}, {name}, {level}}},
      {"the outro's start: still in place", state_at(GameState::Ending, 4.5), {{score0}, {name}}},
      {"a second later: gone by 0.4",
       state_at(GameState::Ending, 5.5),
       {{moved(score0, -0.4f)}, {moved(name, 0.4f)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::config::Config config;
    auto s = play();
    c.setup(*s, config);
    // The scene was built before the setup filled this config, so the two settings the cases use
    // are copied over by hand. A case that changes another setting needs its own line here.
    s->res.config.show_acc = config.show_acc;
    s->res.config.mods = config.mods;
    // Recorded once per case, before text() below empties the batcher for each comparison.
    const auto all = hud(*s);
    for (const auto& e : c.expect)
      EXPECT_EQ(find_run(all, text(e.spot)).has_value(), e.shown)
          << "\"" << e.spot.text << "\" at (" << e.spot.pos.x << ", " << e.spot.pos.y << ")";
  }
}

TEST_F(Hud, TheFixedTextIsInvisibleAndLinesLendAlphaAndColour) {
  const Spot score{"0000000", {0.97f, kTop + 2.2f * kU}, {1, 0}, 0.8f};
  const Spot magic{"MAGIC BUGFIX TEXT", {0, 0}, {0, 0}, 1.0f};
  struct Case {
    const char* name;
    bool carried;                              // by a line
    std::optional<float> alpha;                // of the line that carries the score
    std::optional<chart::core::Color> colour;  // of that line
    std::array<std::uint8_t, 4> score_colour;  // of each of the score's vertices
  };
  const std::vector<Case> cases{
      {"no line: white", false, std::nullopt, std::nullopt, {255, 255, 255, 255}},
      {"a line without animations leaves it white", true, std::nullopt, std::nullopt, {255, 255, 255, 255}},
      {"alpha -0.5 hides it", true, -0.5f, std::nullopt, {255, 255, 255, 0}},
      {"the line's colour and half alpha", true, 0.5f, chart::core::Color{0, 1, 0, 1}, {0, 255, 0, 127}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = play();
    if (c.carried) {
      chart::core::JudgeLine line;
      // A value that isn't given leaves the line's animation as constructed. That is a case of its
      // own: a line without animations must not change the score's colour or alpha.
      if (c.alpha) line.object.alpha = chart::core::AnimFloat::fixed(*c.alpha);
      if (c.colour) line.color = chart::core::AnimColor::fixed(*c.colour);
      carry(*s, std::move(line), {UIElement::Score});
    }
    const auto all = hud(*s);
    const auto run = text(score);
    const auto at = find_run(all, run);
    // Stops the test here, because the loop below indexes through the result.
    ASSERT_TRUE(at);
    // Half alpha is 0.5 × 255 = 127.5, cut to 127, and a negative alpha ends at 0 rather than
    // wrapping round. The glyphs are still recorded at alpha 0, so the search above finds them.
    for (std::size_t j = 0; j < run.size(); ++j) {
      const auto& v = all[*at + j];
      EXPECT_EQ((std::array{v.color[0], v.color[1], v.color[2], v.color[3]}), c.score_colour);
    }
    const auto m = find_run(all, text(magic));
    ASSERT_TRUE(m) << "the fixed text is drawn first";
    EXPECT_EQ(*m, 0u);
    // The run starts at index 0, so all[j] is the fixed text's own vertex j.
    for (std::size_t j = 0; j < text(magic).size(); ++j) EXPECT_EQ(all[j].color[3], 0);
  }
}

TEST_F(Hud, TheProgressBar) {
  struct Case {
    const char* name;
    double time, track;
    // Length in chart units, where 2 is the full width: 2 × 2.0 / 4.0 = 1. Past the end, 2 × 9 / 4
    // = 4.5 is held at 2, and a track of no length gives 0 instead of the not-a-number of 0 / 0.
    float width;
  };
  const std::vector<Case> cases{
      {"half the track", 2.0, 4.0, 1.0f},
      {"the start", 0.0, 4.0, 0.0f},
      {"past the end", 9.0, 4.0, 2.0f},
      {"a track of no length", 0.0, 0.0, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = play();
    s->res.time = c.time;
    s->res.track_length = c.track;
    const auto all = hud(*s);
    // Guards the subtractions below, which would wrap round on a shorter recording.
    ASSERT_GE(all.size(), 8u);
    // The bar and its tip come last.
    const QuadVertex* bar = &all[all.size() - 8];
    const QuadVertex* tip = &all[all.size() - 4];
    // Takes the extremes of the four corners, so the horizontal checks don't depend on the order
    // in which a quad's corners are written.
    auto xs = [](const QuadVertex* q) {
      return std::pair{std::min({q[0].position[0], q[1].position[0], q[2].position[0], q[3].position[0]}),
                       std::max({q[0].position[0], q[1].position[0], q[2].position[0], q[3].position[0]})};
    };
    EXPECT_NEAR(xs(bar).first, -1.0f, 1e-6);
    EXPECT_NEAR(xs(bar).second, -1.0f + c.width, 1e-6);
    // The tip is 0.006 wide and centred on the bar's end: at half the track the bar spans -1 to 0
    // and the tip -0.003 to 0.003.
    EXPECT_NEAR(xs(tip).first, c.width - 1 - 0.003f, 1e-6);
    EXPECT_NEAR(xs(tip).second, c.width - 1 + 0.003f, 1e-6);
    EXPECT_NEAR(bar[0].position[1], kTop, 1e-6);
    EXPECT_NEAR(bar[3].position[1], kTop + kU, 1e-6);
    EXPECT_EQ(bar[0].color[3], 153);  // 0.6 white
    EXPECT_EQ(tip[0].color[3], 255);
  }
}

TEST_F(Hud, ThePlaysFadeDimsAllOfIt) {
  auto s = play();
  s->res.alpha = 0.5f;
  s->judge.combo = 5;
  const auto all = hud(*s);
  ASSERT_FALSE(all.empty());
  // The tip is opaque without a fade, so 127 is the most that anything may keep at half alpha. An
  // element that ignored the fade would show up here with more.
  for (const auto& v : all) EXPECT_LE(v.color[3], 127);
  EXPECT_EQ(all.back().color[3], 127);  // the bar's tip
}

TEST_F(Hud, TextsOfTheHudPainter) {
  ui::install_hud_painter(support::must(
      ui::TextPainter::create(uitest::read_font(uitest::kBoldFont), std::nullopt), "hud painter"));
  auto s = play();
  s->judge.combo = 7;
  const auto all = hud(*s);
  ui::TextPainter* hud_painter = nullptr;
  {
    // The borrow ends with this block. The bare pointer stays good afterwards because the slot
    // holds the painter until TearDown clears it.
    auto b = ui::hud_painter_slot().borrow();
    hud_painter = b.get();
  }
  ASSERT_NE(hud_painter, nullptr);
  const float ys = kTop + 2.2f * kU, yn = kTop + 2 * kU, yb = 1 / kA - 2.8f * kU;
  EXPECT_TRUE(find_run(all, text({"0000000", {0.97f, ys}, {1, 0}, 0.8f}, hud_painter)));
  EXPECT_TRUE(find_run(all, text({"7", {0, yn}, {0.5f, 0}, 1.0f}, hud_painter)));
  // The same score in the Ui's painter must not be found. The search compares positions only, so
  // it tells the fonts apart by the different sizes of their glyphs.
  EXPECT_FALSE(find_run(all, text({"0000000", {0.97f, ys}, {1, 0}, 0.8f})));
  // The name and level keep the Ui's painter.
  EXPECT_TRUE(find_run(all, text({"Name", {-0.97f, yb}, {0, 1}, 0.5f, 0.8f})));
  EXPECT_TRUE(find_run(all, text({"IN Lv.12", {0.97f, yb}, {1, 1}, 0.5f})));
}

TEST_F(Hud, PausePressAndDoubleTap) {
  // About -0.499: -0.5625 + 0.039375 + 0.024.
  const float yp = kTop + 3.5f * kU + 0.024f;
  const Vec2 button{-0.94f, yp};
  struct Case {
    const char* name;
    std::vector<double> taps;  // clock times
    bool double_click = true;
    bool interactive = true;
    bool countdown = false;
    bool paused_before = false;
    // x is absolute while y is an offset. The cases near the edge put x at 0.049 and 0.051 from
    // the button's centre, on either side of its reach of 0.05.
    Vec2 where{-0.94f, 0};  // y: added to the button's
    bool paused = false;
    // Minus infinity stands for no first tap waiting. A tap that pauses also leaves this value, so
    // the next tap after a resume can't count as the second half of an old pair.
    float last_tap = -kInf;
    double look_at = -1;  // when the hint is looked for; below 0: at the last tap
    bool hint = false;
  };
  const std::vector<Case> cases{
      {.name = "one tap only shows the hint", .taps = {1.0}, .last_tap = 1.0f, .hint = true},
      {.name = "the hint lasts 0.7 s", .taps = {1.0}, .last_tap = 1.0f, .look_at = 1.75},
      {.name = "a second tap within 0.7 s pauses", .taps = {1.0, 1.65}, .paused = true},
      {.name = "a second tap after 0.7 s starts anew", .taps = {1.0, 1.75}, .last_tap = 1.75f, .hint = true},
      {.name = "without double tap one tap pauses", .taps = {1.0}, .double_click = false, .paused = true},
      {.name = "just inside the button",
       .taps = {1.0},
       .double_click = false,
       .where = {-0.94f + 0.049f, 0},
       .paused = true},
      {.name = "beside the button", .taps = {1.0, 1.2}, .where = {-0.94f + 0.051f, 0}},
      {.name = "not interactive", .taps = {1.0, 1.2}, .interactive = false},
      {.name = "during the resume countdown", .taps = {1.0, 1.2}, .countdown = true},
      {.name = "while paused", .taps = {1.0, 1.2}, .paused_before = true, .paused = true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = play();
    s->res.config.double_click_to_pause = c.double_click;
    s->res.config.interactive = c.interactive;
    if (c.countdown) s->resume_countdown = 3.0;
    // Each case starts its clock at 0. The reset must come before the pause below, which is part
    // of the case's starting state.
    at(0);
    clock.reset();
    if (c.paused_before) clock.pause();
    for (double t : c.taps) {
      // The time goes first, because the touch events are stamped with `now` and the press handler
      // reads the clock.
      at(t);
      touch_at({c.where.x, button.y + c.where.y});
      // True means only that nothing failed, whether or not a press was found; the outcome is read
      // from the clock and last_pause_tap.
      ASSERT_TRUE(play::scene::hud_pause_press(*s, clock));
    }
    EXPECT_EQ(clock.paused(), c.paused);
    // Compared exactly, which works because 1.0 and 1.75 have exact float values.
    EXPECT_EQ(s->last_pause_tap, c.last_tap);
    if (c.look_at >= 0) at(c.look_at);
    const auto all = hud(*s);
    // The hint: a circle of radius 0.05 about the button in half-transparent white.
    std::size_t hint = 0;
    // Alpha 127 picks out the hint: in this scene the texts and the bar's tip have 255, the bar
    // 153 and the fixed text 0.
    for (const auto& v : all)
      if (v.color[3] == 127) {
        ++hint;
        EXPECT_LE(std::hypot(v.position[0] - button.x, v.position[1] - button.y), 0.05f + 1e-4f);
      }
    EXPECT_EQ(hint > 0, c.hint);
  }
}

TEST_F(Hud, OnlyTheFirstStartedTouchOnTheButtonCounts) {
  auto s = play();
  const float yp = kTop + 3.5f * kU + 0.024f;
  at(1.0);
  // Two taps in one frame are one press: the first starts a double tap, the second is not
  // looked at.
  const float x = (1 - 0.94f) / 2 * 1280, y = (yp * kA + 1) / 2 * 720;
  // A moving touch on the button comes first in the list and must be passed over, not taken as the
  // press.
  stage->touch_event(*ctx, window::WindowTouchPhase::Moved, 1, x, y, now);
  stage->touch_event(*ctx, window::WindowTouchPhase::Started, 2, x, y, now);
  stage->touch_event(*ctx, window::WindowTouchPhase::Started, 3, x, y, now);
  ui::collect_frame_input();
  ASSERT_TRUE(play::scene::hud_pause_press(*s, clock));
  // Had both started touches counted, they would be 0 s apart, well within the 0.7 s of a double
  // tap, and the clock would be paused.
  EXPECT_FALSE(clock.paused());
  EXPECT_EQ(s->last_pause_tap, 1.0f);
}

TEST_F(Hud, ThePressIsLookedForInTheChartArea) {
  // A 4:3 chart in the 16:9 window: 960 pixels wide from x = 160.
  chart::ChartInfo info;
  info.aspect_ratio = 4.0f / 3.0f;
  auto s = scene(GameMode::Normal, 2, {}, info);
  s->state = GameState::Playing;
  s->res.config.double_click_to_pause = false;
  // The height limits the fit: 720 × 4 / 3 = 960 pixels, leaving (1280 - 960) / 2 = 160 on each
  // side.
  ASSERT_TRUE(s->res.update_size({0, 0, 1280, 720}));
  const float a = 4.0f / 3.0f, yp = -1 / a + 3.5f * 0.02f / a + 0.024f;
  at(1.0);
  // This is x = 160 + 28.8 = 188.8. Read against the whole window it would be -0.705 in chart
  // coordinates, far from the button, so the press is found only if the chart area is used.
  const float x = 160 + (1 - 0.94f) / 2 * 960, y = (yp * a + 1) / 2 * 720;
  stage->touch_event(*ctx, window::WindowTouchPhase::Started, 1, x, y, now);
  ui::collect_frame_input();
  ASSERT_TRUE(play::scene::hud_pause_press(*s, clock));
  EXPECT_TRUE(clock.paused());
  EXPECT_EQ(quad().get_viewport(), std::nullopt) << "the batcher's viewport is put back";

  // Before the chart area has its size (a ratio that is not a number) the button has no
  // place and no touch presses it.
  clock.resume();
  s->res.aspect_ratio = std::nanf("");
  stage->touch_event(*ctx, window::WindowTouchPhase::Started, 2, x, y, now);
  ui::collect_frame_input();
  ASSERT_TRUE(play::scene::hud_pause_press(*s, clock));
  EXPECT_FALSE(clock.paused());
}

TEST_F(Hud, AFailingMusicPauseEndsTheFrame) {
  auto s = play();
  s->res.config.double_click_to_pause = false;
  // A player whose output is gone: every command fails at once.
  auto [commands, receiver] = audio::bounded_queue<audio::MusicCommand>(1);
  {
    // Moved into a local so that the receiver is destroyed at the closing brace while the sending
    // side lives on.
    auto gone = std::move(receiver);
  }
  auto shared = std::make_shared<audio::MusicShared>();
  shared->paused = false;
  s->music = audio::Music(std::move(commands), shared);
  // A first tap is made to look pending, so the check below can show that the press clears it even
  // though pausing fails.
  s->last_pause_tap = 0.5f;
  at(1.0);
  touch_at({-0.94f, kTop + 3.5f * kU + 0.024f});
  // Whatever was recorded earlier must not count towards the draw calls checked at the end.
  quad().reset();
  Ui u = ui();
  const auto r = s->render(clock, u);
  ASSERT_FALSE(r);
  EXPECT_THAT(r.error().display(), ::testing::HasSubstr("buffer is full"));
  // The clock keeps running when the music can't be paused, so the two don't drift into different
  // states.
  EXPECT_FALSE(clock.paused());
  EXPECT_EQ(s->last_pause_tap, -kInf);
  EXPECT_EQ(quad().draw_calls_count(), 0u) << "nothing of the frame is drawn";
}

// A point of an element carried by a line: scaled about Ps, turned about Pr by the line's
// angle (y points down, so 90° counter-clockwise maps (x, y) to (y, −x)), moved to the line.
Vec2 carried(Vec2 q, Vec2 pr, Vec2 ps, Vec2 scale, Vec2 line) {
  // A point lying on both pivots only moves with the line: for (0.1, 0.1125) it ends 0.1 to the
  // right and 0.1125 higher. The line's y is subtracted because it points up while y here points
  // down.
  const Vec2 scaled{ps.x + scale.x * (q.x - ps.x), ps.y + scale.y * (q.y - ps.y)};
  const Vec2 d{scaled.x - pr.x, scaled.y - pr.y};
  return {pr.x + d.y + line.x, pr.y - d.x - line.y};
}

TEST_F(Hud, ElementsCarriedByATurnedAndScaledLine) {
  const Vec2 scale{2.0f, 1.5f};
  const Vec2 line_at{0.1f, 0.2f / kA};  // translation (0.1, 0.2), y over the aspect ratio
  const float ys = kTop + 2.2f * kU, yn = kTop + 2 * kU, yb = 1 / kA - 2.8f * kU;
  for (bool fix : {false, true}) {
    SCOPED_TRACE(fix ? "with the fix" : "without the fix");
    auto s = play({}, fix);
    s->judge.combo = 3;
    // Each carrier has a pure colour of its own, so its glyphs can be picked out of the recording
    // after the transform has moved them away from where find_run would look.
    const std::array<std::pair<UIElement, chart::core::Color>, 3> carriers{
        {{UIElement::Score, {1, 0, 0, 1}},
         {UIElement::ComboNumber, {0, 1, 0, 1}},
         {UIElement::Name, {0, 0, 1, 1}}}};
    for (const auto& [e, colour] : carriers) {
      chart::core::JudgeLine line;
      line.object.translation_x = chart::core::AnimFloat::fixed(0.1f);
      line.object.translation_y = chart::core::AnimFloat::fixed(0.2f);
      line.object.rotation = chart::core::AnimFloat::fixed(90.0f);
      line.object.scale_x = chart::core::AnimFloat::fixed(scale.x);
      line.object.scale_y = chart::core::AnimFloat::fixed(scale.y);
      line.color = chart::core::AnimColor::fixed(colour);
      carry(*s, std::move(line), {e});
    }
    const auto all = hud(*s);
    // Keeps the drawing order, so the i-th vertex found belongs to the i-th vertex of the plain
    // text. The alpha check leaves out the fixed text, which is transparent.
    auto of_colour = [&](std::array<std::uint8_t, 3> rgb) {
      std::vector<QuadVertex> out;
      for (const auto& v : all)
        if (v.color[0] == rgb[0] && v.color[1] == rgb[1] && v.color[2] == rgb[2] && v.color[3] == 255)
          out.push_back(v);
      return out;
    };

    // The pivots of the table.
    const auto m_score = measure("0000000", 0.8f);
    const Vec2 score_r{0.97f, ys};
    // The score turns about its anchor in both modes. Without the fix it is scaled about the
    // centre of its glyphs: half the measured width left of 0.97 and half the height below ys.
    // With the fix both pivots are the anchor.
    const Vec2 score_s =
        fix ? score_r : Vec2{0.97f - (m_score.x + m_score.w / 2), ys + m_score.y + m_score.h / 2};
    Spot number{"3", {0, yn}, {0.5f, 0}, 1.0f};
    // Without the fix the pivot's height comes from the digit 0, whatever number is shown. With
    // it, the number is anchored at its own middle and that point is the pivot.
    Vec2 number_p{0, yn + measure("0", 1.0f).h / 2};
    if (fix) {
      const auto m = measure("3", 1.0f);
      number = {"3", {0, yn + m.y + m.h / 2}, {0.5f, 0.5f}, 1.0f};
      number_p = number.pos;
    }
    const auto m_name = measure("Name", 0.5f);
    const Vec2 name_r{-0.97f, yb};
    // The name hangs by its lower left corner, so its centre lies to the right of and above the
    // anchor, and the vertical half is subtracted.
    const Vec2 name_s = fix ? name_r : Vec2{-0.97f + m_name.x + m_name.w / 2, yb - (m_name.y + m_name.h / 2)};

    struct Expect {
      const char* what;
      Spot spot;
      Vec2 pr, ps;
      std::array<std::uint8_t, 3> rgb;
    };
    for (const auto& e :
         {Expect{"score", {"0000000", {0.97f, ys}, {1, 0}, 0.8f}, score_r, score_s, {255, 0, 0}},
          Expect{"combonumber", number, number_p, number_p, {0, 255, 0}},
          Expect{"name", {"Name", {-0.97f, yb}, {0, 1}, 0.5f, 0.8f}, name_r, name_s, {0, 0, 255}}}) {
      SCOPED_TRACE(e.what);
      const auto plain = text(e.spot);
      const auto got = of_colour(e.rgb);
      // Also keeps the loop below from reading past the end of the coloured vertices.
      ASSERT_EQ(got.size(), plain.size());
      for (std::size_t i = 0; i < plain.size(); ++i) {
        const Vec2 want = carried({plain[i].position[0], plain[i].position[1]}, e.pr, e.ps, scale, line_at);
        EXPECT_NEAR(got[i].position[0], want.x, 1e-4) << i;
        EXPECT_NEAR(got[i].position[1], want.y, 1e-4) << i;
      }
    }
    // What no line carries stays in its place: the transform is put back after each one.
    EXPECT_TRUE(find_run(all, text({"IN Lv.12", {0.97f, yb}, {1, 1}, 0.5f})));
  }
}

TEST_F(Hud, LineValuesThatAreNotNumbersDrawNothingToNowhere) {
  const float nan = std::nanf("");
  struct Case {
    const char* name;
    std::function<void(chart::core::JudgeLine&)> set;
  };
  using chart::core::AnimFloat;
  const std::vector<Case> cases{
      {"x not a number", [&](auto& l) { l.object.translation_x = AnimFloat::fixed(nan); }},
      {"y infinite", [&](auto& l) { l.object.translation_y = AnimFloat::fixed(kInf); }},
      {"rotation not a number", [&](auto& l) { l.object.rotation = AnimFloat::fixed(nan); }},
      {"rotation infinite", [&](auto& l) { l.object.rotation = AnimFloat::fixed(-kInf); }},
      {"scale x not a number", [&](auto& l) { l.object.scale_x = AnimFloat::fixed(nan); }},
      {"scale y infinite", [&](auto& l) { l.object.scale_y = AnimFloat::fixed(kInf); }},
      {"alpha not a number", [&](auto& l) { l.object.alpha = AnimFloat::fixed(nan); }},
      // Finite, yet no vertex it moves stays finite.
      {"scale x huge", [&](auto& l) { l.object.scale_x = AnimFloat::fixed(1e38f); }},
      {"scale y huge", [&](auto& l) { l.object.scale_y = AnimFloat::fixed(-3e38f); }},
      {"x huge", [&](auto& l) { l.object.translation_x = AnimFloat::fixed(3e38f); }},
      {"colour not a number",
       [&](auto& l) { l.color = chart::core::AnimColor::fixed({nan, nan, nan, nan}); }},
  };
  for (bool fix : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (fix ? ", with the fix" : ""));
      auto s = play({}, fix);
      s->judge.combo = 3;
      s->res.config.show_acc = true;
      // A tap at 0 seen at 0.1 is within the 0.7 s for which the hint shows, so the pause button
      // has something to draw as well.
      s->last_pause_tap = 0.0f;
      at(0.1);
      chart::core::JudgeLine line;
      c.set(line);
      // One line carries all seven elements, so a bad value goes through every element's path in a
      // single draw.
      carry(*s, std::move(line),
            {UIElement::Pause, UIElement::ComboNumber, UIElement::Combo, UIElement::Score, UIElement::Bar,
             UIElement::Name, UIElement::Level});
      Ui u = ui();
      quad().reset();
      // Called directly instead of through hud(), because the Ui itself is examined afterwards:
      // its transform and alpha must be back at their starting values even when an element was
      // left out.
      play::scene::draw_hud(*s, clock, u);
      EXPECT_EQ(u.transform, ui::Mat3::identity());
      EXPECT_EQ(u.alpha, 1.0f);
      std::size_t count = 0;
      for (std::size_t i = 0; i < quad().draw_calls_count(); ++i)
        for (const auto& v : quad().draw_call(i).vertices) {
          ++count;
          EXPECT_TRUE(std::isfinite(v.position[0]) && std::isfinite(v.position[1])) << i;
        }
      // Keeps the loop above from passing on an empty recording.
      EXPECT_GT(count, 0u) << "the fixed text and the hint are drawn whatever the line holds";
    }
}

}  // namespace
