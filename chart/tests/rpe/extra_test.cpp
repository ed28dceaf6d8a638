#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "builders_harness.h"
#include "chart/core/chart.h"
#include "chart/core/effect.h"
#include "chart/parse/extra.h"
#include "extra_harness.h"
#include "support/json/read.h"

using namespace engine;
using namespace chart;
using namespace extra_test;
using rpe_builders_test::chain;
using rpe_builders_test::expect_near;
using rpe_builders_test::Kf;
using rpe_builders_test::kfs;

namespace {

class Extras : public rpe_builders_test::English {
 protected:
  support::Result<chart::core::ChartExtra> parse(const std::string& text) {
    built = std::make_shared<Built>();
    return run_frames(chart::parse::parse_extra(text, fs, recording(built)));
  }

  support::Runtime runtime;
  support::Runtime::EnterGuard guard = runtime.enter();
  MemoryFs fs;
  std::shared_ptr<Built> built;
};

// An effect of `shader` between two beats, with `vars` (a JSON object) and more keys.
std::string effect(std::string shader, std::string more = "") {
  return R"({"start": [1, 0, 1], "end": [2, 0, 1], "shader": ")" + shader + "\"" + more + "}";
}
std::string with_effects(std::vector<std::string> effects, std::string bpm = "120") {
  std::string list;
  for (const auto& e : effects) list += (list.empty() ? "" : ", ") + e;
  return R"({"bpm": )" + bpm + R"(, "effects": [)" + list + "]}";
}
std::string with_video(std::string video) { return R"({"bpm": 120, "videos": [)" + video + "]}"; }

const char* const JSON_FAILED = "Failed to parse chart JSON. | ";

}  // namespace

// What fails, and with which chain (outermost first).
TEST_F(Extras, FailuresAndTheirChains) {
  fs.put_text("v.mp4", "video");
  fs.put_text("fx/bad.glsl", "\xff\xfe");
  struct Case {
    std::string text;
    std::string want;  // the chain, or its start where the reader adds a position
  };
  const Case cases[] = {
      {"{}", std::string(JSON_FAILED) + "missing field `bpm`"},
      {R"({"bpm": 120, "bpm": 60})", std::string(JSON_FAILED) + "duplicate field `bpm`"},
      {"\xef\xbb\xbf{\"bpm\": 120}", std::string(JSON_FAILED) + "expected value at line 1 column 1"},
      {R"({"bpm": "fast"})",
       std::string(JSON_FAILED) + "data did not match any variant of untagged enum BpmForm"},
      {R"({"bpm": 0})", "The bpm must be a finite number above 0."},
      {with_effects({effect("nope")}, "[]"),
       "In effect #0. | The chart has no bpm, so its beats cannot be timed."},
      {with_effects({effect("")}), "In effect #0. | Cannot find preset shader ."},
      {with_effects({effect("grayscale"), effect("vignette", R"(, "global": true)"), effect("nope")}),
       "In effect #2. | Cannot find preset shader nope."},
      {with_effects({effect("grayscale"), effect("Grayscale")}),
       "In effect #1. | Cannot find preset shader Grayscale."},
      {with_effects({effect("/fx/missing.glsl")}),
       "In effect #0. | No such file or directory: fx/missing.glsl"},
      {with_effects({effect("/fx/bad.glsl")}),
       "In effect #0. | Cannot load shader from fx/bad.glsl. | invalid UTF-8 at byte 0"},
      {with_effects({effect("grayscale", R"(, "vars": {"factor": [255, 0, 0]})")}),
       std::string(JSON_FAILED) + "data did not match any variant of untagged enum Variable"},
      {with_effects({R"({"start": [1, 0, 0], "end": [2, 0, 1], "shader": "grayscale"})"}),
       "In effect #0. | The beat [1, 0, 0] has a denominator of 0."},
      {with_video(R"({"path": "missing.mp4"})"),
       "Failed to read video from missing.mp4. | No such file or directory: missing.mp4"},
      {with_video(R"({"path": "../v.mp4"})"), "Failed to read video from ../v.mp4. | path traversal"},
      {with_video(R"({"path": "v.mp4", "scale": "Fit"})"),
       std::string(JSON_FAILED) + "unknown variant `Fit`, expected one of `cropCenter`, `inside`, `fit`"},
      {with_video(R"({"path": "v.mp4", "alpha": "opaque"})"),
       std::string(JSON_FAILED) + "data did not match any variant of untagged enum ExtAnim"},
      {with_video(R"({"path": "v.mp4", "attach": {"line": -1}})"),
       std::string(JSON_FAILED) + "invalid value: integer `-1`, expected u64"},
      {with_video(R"({"path": "v.mp4", "time": [1, 1, 0]})"),
       "Failed to read video from v.mp4. | The beat [1, 1, 0] has a denominator of 0."},
  };
  for (const Case& c : cases) {
    const std::string got = chain(parse(c.text));
    EXPECT_EQ(got.substr(0, c.want.size()), c.want) << c.text;
  }
  // Nothing is read outside the chart.
  for (const auto& r : fs.shared->reads) EXPECT_EQ(r.find(".."), std::string::npos) << r;
}

// A tempo from beat 0, or a list of changes, times every beat of the file.
TEST_F(Extras, TheExtrasOwnTempoTimesEffectsAndVideos) {
  fs.put_text("v.mp4", "video");
  auto only = parse(R"({"bpm": 120})");
  ASSERT_TRUE(only) << chain(only);
  EXPECT_TRUE(only->effects.empty() && only->global_effects.empty() && only->videos.empty());

  ASSERT_TRUE(parse(with_effects({effect("grayscale")})));
  EXPECT_EQ(built->effects[0].start, 0.5);
  EXPECT_EQ(built->effects[0].end, 1.0);

  const std::string list = R"([{"time": [0, 0, 1], "bpm": 120}, {"time": [4, 0, 1], "bpm": 60}])";
  ASSERT_TRUE(parse(with_effects({R"({"start": [4, 0, 1], "end": [5, 0, 1], "shader": "pixel"})"}, list)));
  EXPECT_EQ(built->effects[0].start, 2.0);
  EXPECT_EQ(built->effects[0].end, 3.0);

  // The positional root, and a video with nothing but its path.
  auto positional = parse(R"([120, [], [{"path": "v.mp4"}]])");
  ASSERT_TRUE(positional) << chain(positional);
  ASSERT_EQ(built->videos.size(), 1u);
  EXPECT_EQ(built->videos[0].start, 0.0);
  EXPECT_EQ(built->videos[0].scale, ScaleType::CropCenter);
  EXPECT_EQ(built->videos[0].bytes, (engine::fs::Bytes{'v', 'i', 'd', 'e', 'o'}));
  EXPECT_TRUE(built->videos[0].alpha.empty());
  EXPECT_FALSE(built->videos[0].attach.has_value());
}

// Shaders: presets by their exact name, files after a slash; ids count every effect, and
// `global` picks the list.
TEST_F(Extras, EffectShaders) {
  fs.put_text("fx/wave.glsl", "void main() {}");
  auto r = parse(with_effects({effect("/fx/wave.glsl"), effect("grayscale", R"(, "global": true)")}));
  ASSERT_TRUE(r) << chain(r);
  ASSERT_EQ(built->effects.size(), 2u);
  EXPECT_EQ(built->effects[0].fragment, "void main() {}");
  EXPECT_FALSE(built->effects[0].global);
  EXPECT_EQ(built->effects[1].fragment, *chart::core::preset_shader("grayscale"));
  EXPECT_TRUE(built->effects[1].global);
  EXPECT_EQ(built->effects[1].id, 1u);
  EXPECT_EQ(fs.shared->reads, (std::vector<std::string>{"fx/wave.glsl"}));
}

// Variables: a float, a 2-vector or a colour, tried in that order; null is a float
// without keyframes; segments become keyframes without a leading one.
TEST_F(Extras, Variables) {
  auto r = parse(with_effects({effect("grayscale", R"(, "vars": {
    "a": 0.5, "b": [0.5, 0.5], "c": [255, 0, 0, 128], "d": null, "e": [],
    "f": [{"easingType": 1, "start": 0, "end": 1, "startTime": [1, 0, 1], "endTime": [2, 0, 1]}]})")}));
  ASSERT_TRUE(r) << chain(r);
  const auto& vars = built->effects[0].variables;
  ASSERT_EQ(vars.size(), 6u);
  std::map<std::string, chart::core::UniformKind> kinds;
  for (const auto& v : vars) kinds[v->name()] = v->kind();
  EXPECT_EQ(kinds, (std::map<std::string, chart::core::UniformKind>{{"a", chart::core::UniformKind::Float},
                                                                    {"b", chart::core::UniformKind::Vec2},
                                                                    {"c", chart::core::UniformKind::Vec4},
                                                                    {"d", chart::core::UniformKind::Float},
                                                                    {"e", chart::core::UniformKind::Float},
                                                                    {"f", chart::core::UniformKind::Float}}));

  chart::core::BpmList bpm = *chart::parse::checked_bpm_list({{0.0, 120.0}});
  auto var = [](std::string_view json) {
    return support::must(support::json::read<chart::parse::Variable>(json), "var");
  };
  auto colour = std::get<chart::parse::ExtAnim<chart::parse::ExtColor>>(var("[255, 0, 0, 128]")).to_anim(bpm);
  ASSERT_TRUE(colour);
  EXPECT_EQ(colour->keyframes()[0].value, (chart::core::Color{1.0f, 0.0f, 0.0f, 128.0f / 255.0f}));
  auto segments = std::get<chart::parse::ExtAnim<float>>(var(
                                                             R"([{"easingType": 1, "start": 0, "end": 1,
                                                           "startTime": [1, 0, 1], "endTime": [2, 0, 1]}])"))
                      .to_anim(bpm);
  ASSERT_TRUE(segments);
  EXPECT_EQ(kfs(*segments), (std::vector<Kf>{{0.5, 0.0f}, {1.0, 1.0f}}));
  EXPECT_TRUE(std::get<chart::parse::ExtAnim<float>>(var("null")).to_anim(bpm)->empty());
}

// Video opacity and dim: a constant stays one keyframe; segments starting after beat 0
// get a keyframe at 0 s holding the lead value (1 for alpha, 0 for dim); an empty list is
// read like null.
TEST_F(Extras, VideoAnims) {
  fs.put_text("v.mp4", "video");
  const std::string seg =
      R"([{"easingType": 1, "start": 0, "end": 1, "startTime": [1, 0, 1], "endTime": [2, 0, 1]}])";
  const std::string at0 =
      R"([{"easingType": 1, "start": 0, "end": 1, "startTime": [0, 0, 1], "endTime": [2, 0, 1]}])";
  auto r = parse(with_video(R"({"path": "v.mp4", "alpha": 0.5, "dim": )" + seg + "}, " +
                            R"({"path": "v.mp4", "alpha": )" + seg + R"(, "dim": )" + at0 + "}, " +
                            R"({"path": "v.mp4", "alpha": [], "time": [4, 0, 1], "scale": "fit"})"));
  ASSERT_TRUE(r) << chain(r);
  ASSERT_EQ(built->videos.size(), 3u);
  EXPECT_EQ(kfs(built->videos[0].alpha), (std::vector<Kf>{{0.0, 0.5f}}));
  EXPECT_EQ(kfs(built->videos[0].dim), (std::vector<Kf>{{0.0, 0.0f}, {0.5, 0.0f}, {1.0, 1.0f}}));
  EXPECT_EQ(kfs(built->videos[1].alpha), (std::vector<Kf>{{0.0, 1.0f}, {0.5, 0.0f}, {1.0, 1.0f}}));
  EXPECT_EQ(built->videos[1].alpha.keyframes()[0].tween,
            chart::core::static_tween(chart::core::Easing::Stay));
  EXPECT_EQ(built->videos[1].alpha.keyframes()[1].tween,
            chart::core::static_tween(chart::core::Easing::Linear));
  EXPECT_EQ(kfs(built->videos[1].dim), (std::vector<Kf>{{0.0, 0.0f}, {1.0, 1.0f}}));
  EXPECT_TRUE(built->videos[2].alpha.empty());
  EXPECT_EQ(built->videos[2].start, 2.0);
  EXPECT_EQ(built->videos[2].scale, ScaleType::Fit);
  // Fully opaque from 0 s until the first segment starts.
  EXPECT_EQ(rpe_builders_test::value_at(built->videos[1].alpha, 0.25), 1.0f);
}

// Keyframe easings: the easing number through the shared map (out of range: linear),
// and a range other than 0 to 1 as a clamped tween, not cut to [0, 1].
TEST_F(Extras, KeyframeEasings) {
  chart::core::BpmList bpm = *chart::parse::checked_bpm_list({{0.0, 60.0}});
  auto tween_of = [&](std::string keys) {
    auto a = support::json::read<chart::parse::ExtAnim<float>>(
        R"([{"start": 0, "end": 1, "startTime": [0, 0, 1], "endTime": [1, 0, 1], )" + keys + "}]");
    EXPECT_TRUE(a) << keys;
    return a->to_anim(bpm)->keyframes()[0].tween;
  };
  for (int n : {0, 1, 30, -5}) {
    EXPECT_EQ(tween_of(fmt::format(R"("easingType": {})", n)),
              chart::core::static_tween(chart::core::Easing::Linear))
        << n;
  }
  EXPECT_EQ(tween_of(R"("easingType": 2)"), chart::core::static_tween(4));
  const auto left = tween_of(R"("easingType": 1, "easingLeft": 0.2)");
  auto clamped = left->as_any<chart::core::ClampedTween>();
  ASSERT_TRUE(clamped);
  EXPECT_EQ(clamped->x0(), 0.2f);
  EXPECT_EQ(clamped->x1(), 1.0f);
  const auto both = tween_of(R"("easingType": 3, "easingLeft": -0.5, "easingRight": 1.5)");
  auto wide = both->as_any<chart::core::ClampedTween>();
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->x0(), -0.5f);
  // A range whose ends ease to the same value holds no NaN.
  auto flat = tween_of(R"("easingType": 1, "easingLeft": 0.5, "easingRight": 0.5)");
  EXPECT_EQ(flat->y(0.25f), 0.25f);
}

// An attachment keeps its factors; one to a line the chart does not have is refused by
// the chart's link check, naming the video's file.
TEST_F(Extras, AttachmentsAndTheLinkCheck) {
  fs.put_text("v.mp4", "video");
  auto r =
      parse(with_video(R"({"path": "v.mp4", "attach": {"line": 1, "rotationFactor": 0.5, "scaleXMode": 2}},
                               {"path": "v.mp4", "attach": null})"));
  ASSERT_TRUE(r) << chain(r);
  ASSERT_TRUE(built->videos[0].attach);
  EXPECT_EQ(*built->videos[0].attach,
            (chart::core::VideoAttach{.line = 1, .rotation_factor = 0.5f, .scale_x_mode = 2}));
  EXPECT_FALSE(built->videos[1].attach);

  std::vector<chart::core::JudgeLine> two(2);
  EXPECT_EQ(chain(chart::core::check_chart_links(two, *r)), "ok");
  std::vector<chart::core::JudgeLine> one(1);
  EXPECT_EQ(chain(chart::core::check_chart_links(one, *r)),
            "video `v.mp4` is attached to line 1, but the chart has 1 lines");
}

// Chart shaders pass the effect's own checks: a `while` loop is the effect's error.
TEST_F(Extras, ChartShadersGoThroughTheEffectsChecks) {
  const std::string loop =
      "#version 100\nprecision mediump float;\n"
      "void main() { float x = 0.0; while (x < 1.0) { x += 0.1; } gl_FragColor = vec4(x); }\n";
  fs.put_text("fx/loop.glsl", loop);
  // The real builder: the check runs before any GL is touched.
  auto r = run_frames(chart::parse::parse_extra(with_effects({effect("/fx/loop.glsl")}), fs));
  ASSERT_FALSE(r);
  const auto refused = chart::core::check_effect_shader(loop);
  ASSERT_FALSE(refused);
  EXPECT_EQ(chain(r), "In effect #0. | " + chain(refused));
}
