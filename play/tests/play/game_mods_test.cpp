// The play modifiers on a loaded chart: what is left of the chart's effects, the built-in
// effects, the speed-up, and built-in effects a driver refuses.

#include <gtest/gtest.h>

#include "game_harness.h"

namespace {

using namespace playtest;
using chart::core::Effect;
using engine::config::Mods;

constexpr std::string_view kShader =
    "#version 100\nprecision mediump float;\nvarying lowp vec2 uv;\nuniform sampler2D screenTexture;\n"
    "void main() { gl_FragColor = texture2D(screenTexture, uv); }\n";

class GameMods : public HeadlessTest {
 protected:
  chart::core::ChartModel chart_with_effects() {
    chart::core::ChartExtra extra;
    extra.effects.push_back(support::must(Effect::create(0, 1, kShader, {}, false), "effect"));
    extra.global_effects.push_back(support::must(Effect::create(0, 1, kShader, {}, true), "effect"));
    return support::must(chart::parse::parse_pec(pec_chart(1), std::move(extra)), "chart");
  }
};

TEST_F(GameMods, EffectsAndSpeedInOrder) {
  struct Case {
    const char* name;
    std::int32_t mods;
    bool fxaa;
    // The chart's own effect kept, then the built-in sources appended, in order.
    bool own;
    std::vector<std::string> builtin;  // by a word only their source has
    std::size_t global;
    float speed;
  };
  const std::string FXAA = "lumaNW", RAINBOW = "rgb2hsv";
  const std::vector<Case> cases{
      {"none", 0, false, true, {}, 1, 1.0f},
      {"no shader keeps FXAA", Mods::NO_SHADER, true, false, {FXAA}, 0, 1.0f},
      {"no shader keeps the rainbow", Mods::NO_SHADER | Mods::RAINBOW, false, false, {RAINBOW}, 0, 1.0f},
      {"FXAA before the rainbow", Mods::RAINBOW, true, true, {FXAA, RAINBOW}, 1, 1.0f},
      {"speed-up", Mods::NIGHTCORE, false, true, {}, 1, 1.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto chart = chart_with_effects();
    gl.clear();
    engine::config::Config config;
    config.mods.bits = c.mods;
    config.fxaa = c.fxaa;
    auto global = play::scene::apply_mods(chart, config);
    EXPECT_EQ(global.size(), c.global);
    EXPECT_TRUE(chart.extra.global_effects.empty());
    EXPECT_EQ(chart.extra.effects.size(), (c.own ? 1u : 0u) + c.builtin.size());
    EXPECT_FLOAT_EQ(config.speed, c.speed);
    // The built-in fragments went to the driver in this order.
    std::vector<std::string> compiled;
    for (const auto& call : gl.calls)
      if (call.name == "glShaderSource")
        for (const auto& word : {FXAA, RAINBOW})
          if (call.str().find(word) != std::string::npos) compiled.push_back(word);
    EXPECT_EQ(compiled, c.builtin);
  }
}

TEST_F(GameMods, ABuiltInEffectTheDriverRefusesIsLeftOut) {
  gl.compiles = [](window::gl::GLenum, std::string_view source) {
    return source.find("rgb2hsv") == std::string_view::npos;
  };
  auto chart = chart_with_effects();
  engine::config::Config config;
  config.mods.bits = Mods::RAINBOW;
  config.fxaa = true;
  auto global = play::scene::apply_mods(chart, config);
  EXPECT_EQ(global.size(), 1u);
  EXPECT_EQ(chart.extra.effects.size(), 2u) << "the chart's own effect and FXAA; no rainbow";
}

}  // namespace
