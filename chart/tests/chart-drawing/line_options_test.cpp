// Line drawing under the settings that change what reaches the batcher: the run cut-off of
// `aggressive`, and the texture kinds at alpha 0.
#include <gtest/gtest.h>

#include "chart/testing/draw_harness.h"
#include "chart-model/fixtures.h"
#include "chart/core/bpm.h"
#include "chart/core/chart.h"
#include "chart/core/render.h"
#include "chart/core/resource.h"
#include "chart/testing/resource.h"
#include "framework/camera.h"
#include "framework/context.h"
#include "framework/quad_gl.h"

namespace {

using namespace chart_fixtures;
using chart::core::ChartSettings;
using chart::core::ChartUi;
using chart::core::Resource;

// The textures of the batcher's draw calls, in order.
struct DrawnTextures final : framework::DrawCallCapture {
  std::vector<std::uint32_t> ids;
  void capture(window::GraphicsContext&, window::Pipeline, const window::Bindings& bindings,
               std::int32_t) override {
    for (const auto& t : bindings.images) ids.push_back(t.texture);
  }
};

struct SilentUi final : ChartUi {
  void draw_text(const Text&) override {}
  void fill_circle(float, float, float, framework::Color) override {}
};

class LineOptions : public drawtest::HeadlessTest {
 protected:
  std::size_t note_quads() const {
    std::size_t n = 0;
    res.note_buffer.for_each(
        [&n](const auto&, const chart::core::QuadBatch& b) { n += b.vertices.size() / 4; });
    return n;
  }
  // Draws `l` alone at time `t`, then flushes the batcher so its draws reach the GL table.
  void draw(JudgeLine& l, double t) {
    res.time = t;
    l.object.set_time(t);
    for (auto& n : l.notes) n.object.set_time(t);
    if (auto* g = std::get_if<chart::core::GifLine>(&l.kind)) g->frame.set_time(t);
    res.note_buffer.clear();
    drawn.ids.clear();
    framework::QuadGl& quads = framework::get_internal_gl().quad_gl;
    quads.set_capture_sink(&drawn);
    quads.capture(true);
    l.render(ui, res, std::span<const JudgeLine>(&l, 1), bpm, settings, 0);
    framework::get_internal_gl().flush();
    quads.capture(false);
    quads.set_capture_sink(nullptr);
    EXPECT_EQ(res.model_stack.size(), 1u);
  }
  bool drew_with(const engine::SharedTexture& texture) const {
    return std::find(drawn.ids.begin(), drawn.ids.end(), texture.id()) != drawn.ids.end();
  }

  Resource res = chart::testing::test_resource();
  SilentUi ui;
  DrawnTextures drawn;
  ChartSettings settings;
  chart::core::BpmList bpm{{{0.0, 60.0}}};
};

TEST_F(LineOptions, AggressiveCutsARunAtTheScreenEdgeOnlyWhenOn) {
  // One run of three clicks, the last one far up the line.
  JudgeLine l;
  l.notes.push_back(note(NoteKind::click(), 2.0, 0.2));
  l.notes.push_back(note(NoteKind::click(), 3.0, 0.4));
  l.notes.push_back(note(NoteKind::click(), 90.0, 100.0));
  l.cache = chart::core::JudgeLineCache::create(l.notes);
  ASSERT_EQ(l.cache.complex_count, 0u);
  // The control object brings every note close to the line, so all three show; the cut-off
  // goes by the notes' own heights and speeds and so still drops the last one.
  l.ctrl.borrow()->y = AnimFloat::fixed(0.001f);

  res.config.aggressive = true;
  draw(l, 1.0);
  EXPECT_EQ(note_quads(), 2u);
  res.config.aggressive = false;
  draw(l, 1.0);
  EXPECT_EQ(note_quads(), 3u);  // every note of the run is visited and drawn
}

TEST_F(LineOptions, AtAlphaZeroATextureLineDrawsNothingAndAGifLineStillDraws) {
  const auto still = chart::testing::fake_texture(31, 8, 8);
  const auto first = chart::testing::fake_texture(32, 8, 8);
  const auto second = chart::testing::fake_texture(33, 8, 8);

  JudgeLine texture_line;
  texture_line.kind = chart::core::TextureLine{still, "still.png"};
  JudgeLine gif_line;
  gif_line.kind = chart::core::GifLine{ramp(0.0, 0.0f, 10.0, 1.0f),
                                       chart::core::GifFrames({{100, first}, {100, second}}), "moving.gif"};

  for (float alpha : {1.0f, 0.0f}) {
    SCOPED_TRACE(alpha);
    texture_line.object.alpha = AnimFloat::fixed(alpha);
    gif_line.object.alpha = AnimFloat::fixed(alpha);
    draw(texture_line, 1.0);
    EXPECT_EQ(drew_with(still), alpha > 0);
    draw(gif_line, 7.5);  // three quarters through: the second frame
    EXPECT_TRUE(drew_with(second));
    EXPECT_FALSE(drew_with(first));
  }
}

}  // namespace
