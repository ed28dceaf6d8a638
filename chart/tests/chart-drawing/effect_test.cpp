/*
 * Checks chart effects without a real GL context: the defaults read from shader comments, the loop
 * limits imposed before compiling, the presets, and an effect's behaviour over time. The text
 * checks are plain functions run over tables in which an empty error means the case must pass. The
 * effect tests share a fixture that owns the resource and builds an effect lasting from 2 to 4
 * with one recording variable, whose journal shows what was done to it. Update reads `res.time`
 * and settles whether the effect is active; render relies on that and also needs a chart target,
 * so a test sets the time, updates, then renders.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fmt/format.h>

#include "chart/testing/draw_harness.h"
#include "chart/core/effect.h"
#include "chart/core/resource.h"
#include "log/log.h"
#include "chart/testing/resource.h"

namespace {

using chart::core::Effect;
using chart::core::EffectUniform;
using chart::core::UniformDefault;
using chart::core::UniformKind;
using testing::HasSubstr;

// Text that does not fit the pattern is skipped and yields an empty list, not an error. Once the
// pattern fits, a bad value or an unknown type fails the whole parse, even after a good entry, as
// the last case shows.
TEST(UniformDefaults, WhatTheCommentPatternTakes) {
  struct Case {
    std::string text;
    // A value has four slots whatever its kind, the unused ones zero: `% 1 , -2.5 %` for a vec2
    // gives {1, -2.5, 0, 0}.
    std::vector<UniformDefault> expect;
    std::string error = {};
  } cases[] = {
      {"uniform float size; // %10.0%", {{"size", UniformKind::Float, {10, 0, 0, 0}}}},
      {"uniform vec4 color; // %0.0, 0.0, 0.0, 1.0% trailing text",
       {{"color", UniformKind::Vec4, {0, 0, 0, 1}}}},
      {"uniform vec2 c; // % 1 , -2.5 %", {{"c", UniformKind::Vec2, {1, -2.5f, 0, 0}}}},
      // Line ends are white space; nothing marks the start of the word "uniform".
      {"xuniform\nfloat\na;\n//\n%2.5%", {{"a", UniformKind::Float, {2.5f, 0, 0, 0}}}},
      {"uniform float a; // %1% uniform float a; // %2%",
       {{"a", UniformKind::Float, {1, 0, 0, 0}}, {"a", UniformKind::Float, {2, 0, 0, 0}}}},
      // Declaring nothing: no space before the slashes, a precision word, an empty or open value.
      {"uniform float a;// %1%", {}},
      {"uniform lowp float a; // %1%", {}},
      {"uniform float a ; // %1%", {}},
      {"uniform float a; // %%", {}},
      {"uniform float a; // %1.0", {}},
      {"uniform float a; /* %1% */", {}},
      // Errors.
      {"uniform float size; // % 10.0%", {}, "invalid float literal"},
      {"uniform float size; // %1e%", {}, "invalid float literal"},
      {"uniform vec2 p; // %1%", {}, "Expected x,y"},
      {"uniform vec2 p; // %1,2,3%", {}, "invalid float literal"},
      {"uniform vec4 c; // %1,2,3%", {}, "Expected r,g,b,a"},
      {"uniform vec4 c; // %1,2,3,4,5%", {}, "Expected r,g,b,a"},
      {"uniform vec4 c; // %1,,3,4%", {}, "invalid float literal"},
      {"uniform mat4 m; // %1%", {}, "Unknown type: mat4"},
      {"uniform float ok; // %1% uniform int n; // %2%", {}, "Unknown type: int"},
  };
  // Spaces are accepted around the parts of a vec2 but not before a single float, so `% 10.0%` is
  // an error. One value too many reads as a bad literal for a vec2 and as a wrong count for a
  // vec4.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto got = chart::core::parse_uniform_defaults(c.text);
    if (c.error.empty()) {
      ASSERT_TRUE(got) << got.error().one_line();
      EXPECT_EQ(*got, c.expect);
    } else {
      ASSERT_FALSE(got);
      EXPECT_THAT(got.error().message(), HasSubstr(c.error));
    }
  }
}

TEST(UniformDefaults, LongTextsAreScannedWithoutRecursion) {
  std::string text;
  // Each line fits the pattern up to the slashes and then lacks its percent sign, so the scanner
  // has 20000 near matches to give up.
  for (int i = 0; i < 20000; ++i) text += "uniform float u; //\n";
  // White space may stand between the slashes and the value, so the last near match runs over all
  // 200000 spaces before it fails. A scanner recursing once per character could exhaust the stack
  // here.
  text += std::string(200000, ' ') + "uniform float last; // %3%";
  auto got = chart::core::parse_uniform_defaults(text);
  ASSERT_TRUE(got);
  ASSERT_EQ(got->size(), 1u);
  EXPECT_EQ((*got)[0].name, "last");
}

// Wraps `body` in a complete shader that provides `c`, `uv` and `screenTexture`; `globals` goes
// before main, for uniforms, macros and functions. Doubled braces in the format print as single
// ones.
std::string fragment(std::string_view body, std::string_view globals = "") {
  return fmt::format(
      "#version 100\nprecision mediump float;\nvarying lowp vec2 uv;\nuniform sampler2D screenTexture;\n{}\n"
      "void main() {{\n  vec4 c = vec4(0.0);\n{}\n  gl_FragColor = c;\n}}\n",
      globals, body);
}

// The limit is 16384 iterations, and nested loops multiply: 128 × 128 = 16384 passes, while `y <=
// 128` makes 128 × 129 = 16512 and fails. A called function's loop counts for each call, here 200
// × 100 = 20000.
TEST(EffectShaderCheck, LoopsMustBeBoundedAndFew) {
  struct Case {
    std::string what;
    std::string text;
    std::string error;  // "" passes
  } cases[] = {
      {"no loop", fragment("c = texture2D(screenTexture, uv);"), ""},
      {"16384 iterations", fragment("for (int i = 0; i < 16384; i++) c += vec4(0.001);"), ""},
      {"16385 iterations", fragment("for (int i = 0; i < 16385; i++) c += vec4(0.001);"), "above the limit"},
      {"nested 128 × 128",
       fragment("for (float x = 0.0; x < 128.0; x += 1.0) for (int y = 128; y > 0; y--) c.r += 0.1;"), ""},
      {"nested 128 × 129",
       fragment("for (float x = 0.0; x < 128.0; x += 1.0) for (int y = 0; y <= 128; y++) c.r += 0.1;"),
       "above the limit"},
      {"loops of a called function count per call",
       fragment("for (int i = 0; i < 200; i++) c.r += f();",
                "float f() { float s = 0.0; for (int j = 0; j < 100; j++) s += 0.1; return s; }"),
       "above the limit"},
      {"a macro bound is expanded", fragment("for (int i = 0; i < N; i++) c.r += 0.1;", "#define N 20000"),
       "above the limit"},
      {"a step of zero never ends", fragment("for (float x = 0.0; x < 1.0; x += 0.0) c.r += 0.1;"),
       "above the limit"},
      {"a bound from a uniform", fragment("for (int i = 0; i < n; i++) c.r += 0.1;", "uniform int n;"),
       "loop limits"},
      {"while", fragment("int i = 0; while (i < 4) { i++; }"), "loop limits"},
      {"do-while", fragment("int i = 0; do { i++; } while (i < 4);"), "loop limits"},
      {"the body changes the index", fragment("for (int i = 0; i < 4; i++) { i = 0; }"), "loop limits"},
      {"not GLSL at all", "this is no shader", "loop limits"},
      {"a desktop version", "#version 330\nout vec4 o;\nvoid main() { o = vec4(1.0); }\n", "not 100"},
      {"above 64 KiB", fragment("c.r = 1.0;", std::string(64 * 1024, ' ')), "above the limit of 65536"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Works on the text alone, with no GL set up. A loop whose count cannot be told beforehand,
    // through a uniform bound, a while or an index changed in the body, is refused however few
    // rounds it would run.
    auto r = chart::core::check_effect_shader(c.text);
    if (c.error.empty()) {
      EXPECT_TRUE(r) << r.error().one_line();
    } else {
      ASSERT_FALSE(r);
      EXPECT_THAT(r.error().message(), HasSubstr(c.error));
    }
  }
}

TEST(EffectPresets, TenByExactNameEachPassingTheCheckWithItsDefaults) {
  EXPECT_EQ(chart::core::preset_names().size(), 10u);
  for (std::string_view name : chart::core::preset_names()) {
    SCOPED_TRACE(name);
    auto text = chart::core::preset_shader(name);
    ASSERT_TRUE(text);
    auto check = chart::core::check_effect_shader(*text);
    EXPECT_TRUE(check) << check.error().one_line();
    auto defaults = chart::core::parse_uniform_defaults(*text);
    ASSERT_TRUE(defaults) << defaults.error().one_line();
    // Every preset has to declare at least one default in its comments; a preset without any would
    // fail here.
    EXPECT_FALSE(defaults->empty());
  }
  // The two names differ in the case of one letter, so the lookup has to be case-sensitive.
  EXPECT_TRUE(chart::core::preset_shader("radialBlur"));
  EXPECT_FALSE(chart::core::preset_shader("radialblur"));
  auto vignette = chart::core::parse_uniform_defaults(*chart::core::preset_shader("vignette"));
  ASSERT_TRUE(vignette);
  EXPECT_EQ(vignette->front(), (UniformDefault{"color", UniformKind::Vec4, {0, 0, 0, 1}}));
}

// A variable that records what the effect does with it.
struct Journal {
  std::vector<double> times;
  int applied = 0;
};
// Writes to a journal that the test owns, because the effect takes over the variable itself. The
// journal must outlive the effect, which reaches it through a plain pointer.
class RecordingUniform final : public EffectUniform {
 public:
  RecordingUniform(std::string name, UniformKind kind, Journal* j)
      : name_(std::move(name)), kind_(kind), j_(j) {}
  const std::string& name() const override { return name_; }
  UniformKind kind() const override { return kind_; }
  void set_time(double t) override { j_->times.push_back(t); }
  void apply(const framework::Material&) const override { ++j_->applied; }

 private:
  std::string name_;
  UniformKind kind_;
  Journal* j_;
};

class EffectTest : public drawtest::HeadlessTest {
 protected:
  // `res` is a member and is destroyed only after TearDown has run, which is too late for GL
  // objects, so its target is dropped before the base class cleans up.
  void TearDown() override {
    res.chart_target.reset();  // its GL objects go while the context lives
    HeadlessTest::TearDown();
  }
  support::Result<Effect> make(Journal* j, std::string_view text, UniformKind kind = UniformKind::Float,
                               std::string name = "power") {
    std::vector<std::unique_ptr<EffectUniform>> vars;
    vars.push_back(std::make_unique<RecordingUniform>(std::move(name), kind, j));
    return Effect::create(2.0, 4.0, text, std::move(vars), false);
  }
  // Starts without a chart target; a test that wants to render calls update_size first.
  chart::core::Resource res = chart::testing::test_resource();
};

TEST_F(EffectTest, ActiveFromStartUntilEndAndVariablesMoveOnlyThen) {
  Journal j;
  auto e = make(&j, *chart::core::preset_shader("noise"));
  ASSERT_TRUE(e) << e.error().one_line();
  EXPECT_FALSE(e->is_active());  // before the first update
  struct Step {
    double time;
    bool active;
  } steps[] = {{1.9, false}, {2.0, true}, {3.5, true}, {4.0, false}, {NAN, false}, {2.5, true}};
  // The span includes its start and excludes its end: 2.0 is active, 4.0 is not. NaN counts as
  // outside, and the closing 2.5 shows that an effect that has ended becomes active again when
  // time goes back.
  std::vector<double> expected;
  for (const auto& s : steps) {
    res.time = s.time;
    e->update(res);
    EXPECT_EQ(e->is_active(), s.active) << s.time;
    if (s.active) expected.push_back(s.time);
  }
  // Comparing the whole list, here 2.0, 3.5, 2.5, also proves one set_time for each active update
  // and none for the others.
  EXPECT_EQ(j.times, expected);
}

TEST_F(EffectTest, RenderNeedsActivityAndAChartTarget) {
  Journal j;
  auto e = make(&j, *chart::core::preset_shader("pixel"));
  ASSERT_TRUE(e) << e.error().one_line();
  // 3 lies inside the span, so the absent chart target is the one thing that can hold the render
  // back.
  res.time = 3;
  e->update(res);
  e->render(res);  // no chart target: nothing is touched
  EXPECT_EQ(j.applied, 0);

  ASSERT_TRUE(res.update_size({0, 0, 640, 360}));
  const auto first = res.chart_target->target.texture;
  const auto second = res.chart_target->copy.texture;
  res.time = 5;
  e->update(res);
  e->render(res);  // outside its span
  EXPECT_EQ(j.applied, 0);

  res.time = 3;
  e->update(res);
  // Empties the record of GL calls, so the counts below belong to this render alone.
  gl.clear();
  e->render(res);
  EXPECT_EQ(j.applied, 1);
  // The picture so far became the input; the other slot is drawn into and is current now,
  // holding a copy of the picture from the first swap.
  EXPECT_EQ(res.chart_target->copy.texture, first);
  EXPECT_EQ(res.chart_target->target.texture, second);
  EXPECT_EQ(gl.count("glBlitFramebuffer"), 1u);
  gl.clear();
  // No update is needed in between: the effect stays active until the next one. The slots swap
  // back, and the copy is not made a second time.
  e->render(res);
  EXPECT_EQ(res.chart_target->target.texture, first);
  EXPECT_EQ(gl.count("glBlitFramebuffer"), 0u);
}

TEST_F(EffectTest, AVariableOfTheWrongKindIsWarnedOnceAndDropped) {
  // Has to exist before the effect is made, since the warning is logged during creation.
  tarvo_log::LogCapture capture;
  Journal j;
  // The preset declares `size` as a float, so a vec2 of that name clashes. Only the variable is
  // lost; the effect is still created.
  auto e = make(&j, *chart::core::preset_shader("pixel"), UniformKind::Vec2, "size");
  ASSERT_TRUE(e) << e.error().one_line();
  EXPECT_TRUE(e->variables.empty());
  EXPECT_TRUE(capture.contains(tarvo_log::Level::Warn, "`size`"));
  // A variable of the default's kind overrides it and is kept.
  auto kept = make(&j, *chart::core::preset_shader("pixel"), UniformKind::Float, "size");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->variables.size(), 1u);
}

TEST_F(EffectTest, CreationFailures) {
  Journal j;
  auto bad_default = make(&j, fragment("c.r = a[0][0];", "uniform mat2 a; // %1%"));
  ASSERT_FALSE(bad_default);
  EXPECT_EQ(bad_default.error().message(), "Unknown type: mat2");
  auto unbounded = make(&j, fragment("int i = 0; while (i < 4) { i++; }"));
  ASSERT_FALSE(unbounded);
  // From here the fake driver refuses every shader. The text used has no loop and no defaults, so
  // it gets past the earlier checks and the error must carry the compile log.
  gl.compiles = [](window::gl::GLenum, std::string_view) { return false; };
  gl.compile_log = "0:1: error";
  auto refused = make(&j, fragment("c.r = 1.0;"));
  ASSERT_FALSE(refused);
  EXPECT_THAT(refused.error().message(), HasSubstr("0:1: error"));
}

}  // namespace
