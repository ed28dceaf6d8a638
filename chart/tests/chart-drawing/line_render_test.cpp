/*
 * Checks what drawing a line leaves behind: note quads in the resource's note buffer, texts and
 * circles in a recording UI, and calls in the harness's GL record. The line tests share one draw
 * step, which moves the clock and the animations to a time, renders the line alone and counts its
 * quads. Resource, settings and recorded UI calls live in the fixture, so they carry over between
 * draws within one test but not into the next. The plain line's extent and the video quad come
 * from free functions, which the last tests call directly and compare with worked numbers.
 */
#include <gtest/gtest.h>

#include "chart/testing/draw_harness.h"
#include "chart-model/fixtures.h"
#include "chart/core/bpm.h"
#include "chart/core/chart.h"
#include "chart/core/render.h"
#include "chart/core/resource.h"
#include "chart/testing/resource.h"

namespace {

using namespace chart_fixtures;
using chart::core::ChartSettings;
using chart::core::ChartUi;
using chart::core::Resource;

// Both lists grow from draw to draw until a test clears them. A text is stored as a string of its
// own, so it outlives the call.
struct RecordingUi final : ChartUi {
  std::vector<std::string> texts;
  std::vector<float> circles;  // radii
  void draw_text(const Text& t) override { texts.emplace_back(t.text); }
  void fill_circle(float, float, float radius, framework::Color) override { circles.push_back(radius); }
};

// Counts over all batches, whatever their layer or texture, at four vertices to a quad.
std::size_t quad_count(const Resource& res) {
  std::size_t n = 0;
  res.note_buffer.for_each(
      [&n](const auto&, const chart::core::QuadBatch& b) { n += b.vertices.size() / 4; });
  return n;
}

class LineRender : public drawtest::HeadlessTest {
 protected:
  // Draws `l` alone at time `t` and gives the number of note quads it made.
  std::size_t draw(JudgeLine& l, double t) {
    // `render` takes no time argument, so the clock, the line, its notes and a paint brush must
    // all be moved to `t` before it is called.
    res.time = t;
    l.object.set_time(t);
    for (auto& n : l.notes) n.object.set_time(t);
    if (auto* p = std::get_if<chart::core::PaintLine>(&l.kind)) p->brush.set_time(t);
    // Without this the count would include quads of the draw before. The UI lists are not emptied
    // here.
    res.note_buffer.clear();
    l.render(ui, res, std::span<const JudgeLine>(&l, 1), bpm, settings, 0);
    // One matrix left means that rendering popped every model it pushed; a leftover would shift
    // the next draw.
    EXPECT_EQ(res.model_stack.size(), 1u);
    return quad_count(res);
  }
  // A line with a click above (height 0.5) and one below it, both at 2 s.
  static JudgeLine two_notes(float alpha) {
    JudgeLine l;
    l.object.alpha = AnimFloat::fixed(alpha);
    l.notes.push_back(note(NoteKind::click(), 2.0, 0.5));
    l.notes.push_back(note(NoteKind::click(), 2.0, 0.5, 1.0, false));
    // Built last, because it is derived from the finished list of notes.
    l.cache = chart::core::JudgeLineCache::create(l.notes);
    return l;
  }

  Resource res = chart::testing::test_resource();
  RecordingUi ui;
  ChartSettings settings;
  // One beat lasts one second at 60 BPM, so beats and seconds are the same number in these tests.
  chart::core::BpmList bpm{{{0.0, 60.0}}};
};

TEST_F(LineRender, OpacityCodes) {
  // `quads` is 2 when both notes show and 0 when neither does. For code 150 the notes are due at 2
  // s and may show from 2 - 5 = -3 s, so -3.5 and -2.5 lie on either side of that limit.
  struct Case {
    const char* what;
    float alpha;
    bool extension;
    float res_alpha;
    double t;
    std::size_t quads;
  } cases[] = {
      {"opaque", 1, false, 1, 1.0, 2},
      {"-1 without the extension", -1, false, 1, 1.0, 0},
      {"-1 with it", -1, true, 1, 1.0, 0},
      {"any negative without the extension", -50, false, 1, 1.0, 0},
      {"-50 with it changes nothing", -50, true, 1, 1.0, 2},
      {"-150: notes appear 5 beats (5 s) early, not before", -150, true, 1, -3.5, 0},
      {"-150: and from then on", -150, true, 1, -2.5, 2},
      {"-150 at a resource alpha of 0.5 is code 75", -150, true, 0.5, -3.5, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    settings.alpha_extension = c.extension;
    res.alpha = c.res_alpha;
    JudgeLine l = two_notes(c.alpha);
    EXPECT_EQ(draw(l, c.t), c.quads);
  }
  // -2 with the extension: notes under the line stay hidden before their time although the
  // line shows them otherwise.
  settings.alpha_extension = true;
  // The last case left 0.5 here, which would turn -2 into -1, the code that hides all notes, and
  // the final check would pass for the wrong reason.
  res.alpha = 1;
  JudgeLine l;
  l.show_below = true;
  l.notes.push_back(note(NoteKind::click(), 2.0, -0.5));
  l.cache = chart::core::JudgeLineCache::create(l.notes);
  EXPECT_EQ(draw(l, 1.0), 1u);
  // Only the alpha changes between the two draws, so the quad is lost to the code alone.
  l.object.alpha = AnimFloat::fixed(-2.0f);
  EXPECT_EQ(draw(l, 1.0), 0u);
}

TEST_F(LineRender, DebugIndexTextsAndTheLineScaleLeavesNotesAlone) {
  res.config.chart_debug = true;
  JudgeLine l = two_notes(0);
  l.object.scale_x = AnimFloat::fixed(3.0f);
  draw(l, 1.0);
  EXPECT_EQ(ui.texts, std::vector<std::string>{"0"});  // even at alpha 0
  // Stays 0, and fails the check below, if no batch is visited.
  float width = 0;
  res.note_buffer.for_each([&width](const auto&, const chart::core::QuadBatch& b) {
    width = b.vertices[1].position[0] - b.vertices[0].position[0];
  });
  // `note_width` is half a note's width. Had the line's scale of 3 reached the notes, this would
  // be 6 times it.
  EXPECT_FLOAT_EQ(width, 2 * res.note_width);

  JudgeLine text;
  text.kind = chart::core::TextLine{AnimText::fixed(std::string("hello"))};
  // Switched off so that the index text does not join the line's own text.
  res.config.chart_debug = false;
  ui.texts.clear();
  draw(text, 1.0);
  EXPECT_EQ(ui.texts, std::vector<std::string>{"hello"});
}

TEST_F(LineRender, PaintKeepsItsCanvasUntilTheBrushIsZero) {
  JudgeLine l;
  l.kind = chart::core::PaintLine{ramp(0.0, 10.0f, 1.0, 0.0f), {}};
  // A reference into the variant held by `l.kind`; assigning another kind would leave it dangling.
  auto& canvas = std::get<chart::core::PaintLine>(l.kind).canvas;
  draw(l, 0.5);
  ASSERT_EQ(ui.circles.size(), 1u);
  // The screen is 2 units wide, so 5 pixels of 1280 make a radius of 0.0078125.
  EXPECT_FLOAT_EQ(ui.circles[0], 5.0f / 1280 * 2);  // brush 5 on the 1280-pixel screen
  ASSERT_TRUE(canvas.get().target);
  EXPECT_TRUE(canvas.get().painted);
  // Empties the call record, so the count below covers the next draw only.
  gl.clear();
  draw(l, 1.0);  // brush 0: cleared once
  EXPECT_FALSE(canvas.get().painted);
  EXPECT_EQ(gl.count("glClear"), 1u);
  gl.clear();
  // The brush is still 0 but the canvas is no longer marked as painted, so it is not cleared
  // again.
  draw(l, 1.5);
  EXPECT_EQ(gl.count("glClear"), 0u);
  // The target is destroyed first and its holder emptied after, so the canvas keeps no handle to a
  // destroyed target.
  canvas.get().target->destroy();
  canvas.get().target.reset();
}

TEST(LineExtent, PlainLinesScaleWithTheAspectWhenTheChartSaysSo) {
  Resource res = chart::testing::test_resource();
  ChartSettings settings;
  settings.line_length_factor = 0.9583333f;
  auto [length, thickness] = chart::core::normal_line_extent(res, settings);
  EXPECT_FLOAT_EQ(length, 6 * 0.9583333f);
  EXPECT_FLOAT_EQ(thickness, 0.01f);
  settings.aspect_scaled_line = true;
  std::tie(length, thickness) = chart::core::normal_line_extent(res, settings);
  // 6 × 0.9583333 = 5.75, and 5.75 × 9 / 16 = 3.234375. The thickness shrinks less, to 0.84375 of
  // 0.01, so the two do not share one factor.
  EXPECT_FLOAT_EQ(length, 3.234375f);
  EXPECT_FLOAT_EQ(thickness, 0.0084375f);
}

}  // namespace

namespace {

using chart::core::VideoScale;
using chart::core::VideoState;
using engine::ScaleType;

// (x0, y0, W, H) and the texture window (tu, tv, tw, th) of a video quad.
std::array<float, 8> box(const std::array<framework::QuadVertex, 4>& q) {
  // The first vertex has the lowest x and y, the second gives the width and the third the height.
  // A mirrored texture shows as a negative window width.
  return {q[0].position[0],
          q[0].position[1],
          q[1].position[0] - q[0].position[0],
          q[2].position[1] - q[0].position[1],
          q[0].uv[0],
          q[0].uv[1],
          q[1].uv[0] - q[0].uv[0],
          q[2].uv[1] - q[0].uv[1]};
}

TEST(VideoQuad, ScaleTypesAttachmentsAndSpan) {
  const float a = 2.0f;  // chart area twice as wide as high: box (-1, -0.5, 2, 1)
  VideoState v;
  // The video runs from 1 s to 1 + 2 = 3 s, so the 1.5 used below lies inside.
  v.start = 1;
  v.duration = 2;
  v.has_frame = true;
  v.width = 100;
  v.height = 100;  // r = 1 < q = 2
  // Crop shows r / q = 0.5 of the texture's height, starting at (1 - 0.5) / 2 = 0.25. Inside needs
  // q / r = 2 texture widths, starting at (1 - 2) / 2 = -0.5.
  struct Case {
    const char* what;
    ScaleType scale;
    // A factor of 0.5 halves the box from 2 to 1 in both modes. Mode 1 still spans the whole
    // texture, here from 1 back to 0 for the negative sign; mode 2 keeps only 0.25 to 0.75 of it.
    std::optional<VideoScale> attach;
    std::array<float, 8> expect;
  } cases[] = {
      {"crop: cut above and below",
       ScaleType::CropCenter,
       std::nullopt,
       {-1, -0.5f, 2, 1, 0, 0.25f, 1, 0.5f}},
      {"inside: the window reaches beyond the sides",
       ScaleType::Inside,
       std::nullopt,
       {-1, -0.5f, 2, 1, -0.5f, 0, 2, 1}},
      {"fit: stretched", ScaleType::Fit, std::nullopt, {-1, -0.5f, 2, 1, 0, 0, 1, 1}},
      {"mode 1 mirrored", ScaleType::Fit, VideoScale{-0.5f, 1, 1, 0}, {-1, -0.5f, 1, 1, 1, 0, -1, 1}},
      {"mode 2 cut to the middle half",
       ScaleType::Fit,
       VideoScale{0.5f, 1, 2, 0},
       {-0.5f, -0.5f, 1, 1, 0.25f, 0, 0.5f, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    v.scale = c.scale;
    auto q = chart::core::video_quad(v, 1.5, a, framework::WHITE, c.attach);
    // Stops the test before an empty result is dereferenced.
    ASSERT_TRUE(q);
    const auto got = box(*q);
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(got[i], c.expect[i]) << i;
  }
  // Dim and alpha reach the vertex colour.
  v.dim = 0.5f;
  v.alpha = 0.5f;
  auto q = chart::core::video_quad(v, 1.5, a, framework::WHITE, std::nullopt);
  ASSERT_TRUE(q);
  // 255 × 0.5 = 127.5 is cut to 127, not rounded up.
  EXPECT_EQ((std::array{(*q)[0].color[0], (*q)[0].color[3]}), (std::array<std::uint8_t, 2>{127, 127}));
  // Outside its span, or before a frame, nothing.
  EXPECT_FALSE(chart::core::video_quad(v, 0.9, a, framework::WHITE, std::nullopt));
  // The end is exclusive: at exactly 3 s nothing is drawn.
  EXPECT_FALSE(chart::core::video_quad(v, 3.0, a, framework::WHITE, std::nullopt));
  // Back at 1.5 s, inside the span, so only the lack of a frame can make the result empty.
  v.has_frame = false;
  EXPECT_FALSE(chart::core::video_quad(v, 1.5, a, framework::WHITE, std::nullopt));
}

}  // namespace
