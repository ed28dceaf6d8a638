// A small chart drawn on a real GL context: plain, texture and paint lines with a click, a
// drag and a repeating hold.
#include <gtest/gtest.h>

#include "chart-model/fixtures.h"
#include "framework/testing/gl_window.h"
#include "chart/core/chart.h"
#include "chart/core/render.h"
#include "chart/core/resource.h"
#include "chart/testing/resource.h"
#include "framework/camera.h"
#include "framework/context.h"
#include "window/native/gl/gl_functions.h"

namespace {

using namespace chart_fixtures;
using framework::Color;
using framework::Image;

// Stands in for the chart's UI: text is dropped and circles are counted, so a test can check how
// many were asked for without reading pixels.
struct CircleUi final : chart::core::ChartUi {
  int circles = 0;
  void draw_text(const Text&) override {}
  void fill_circle(float, float, float, framework::Color) override { ++circles; }
};

engine::SharedTexture solid(std::uint16_t w, std::uint16_t h, Color c) {
  return engine::SharedTexture::from_image(Image::gen_image_color(w, h, c));
}

TEST(ChartGl, AFixtureChartDrawsFrames) {
  framework::testing::in_first_frame([] {
    auto info = chart::testing::test_pack_info();
    info.hold_repeat = true;
    chart::core::ResourcePack pack = chart::testing::test_pack(info);
    for (chart::core::NoteSkin* skin : {&pack.note_skin, &pack.note_skin_mh}) {
      // Each kind of note gets its own flat colour. The pixel count at the end looks for green,
      // and of these textures the hold alone passes it.
      skin->click = solid(64, 16, Color{1, 0, 0, 1});
      skin->drag = solid(64, 16, Color{1, 1, 0, 1});
      skin->flick = solid(64, 16, Color{0, 0, 1, 1});
      skin->hold = solid(64, 64, Color{0, 1, 0, 1});
      // The body is cut out of `hold`, so this has to follow the assignment above; a body made
      // earlier would show the old texture.
      skin->create_hold_body();
    }
    chart::core::Resource res = chart::testing::test_resource({}, {}, std::move(pack));
    // Makes the chart target that the camera and the read-back below dereference, so a failure has
    // to end the test here.
    ASSERT_TRUE(res.update_size({0, 0, 320, 180}));

    std::vector<JudgeLine> lines;
    JudgeLine plain = line(10.0f, 0.0f, -0.3f);
    plain.notes.push_back(click(1.0));
    plain.notes.push_back(note(NoteKind::drag(), 1.5, 1.5));
    plain.notes.push_back(note(NoteKind::hold(3.0, 3.0), 1.2, 1.2));
    // The cache is built from the notes as they stand, so it comes after the last push_back and
    // before the line is moved away.
    plain.cache = chart::core::JudgeLineCache::create(plain.notes);
    lines.push_back(std::move(plain));
    JudgeLine textured = line(0.0f, 0.3f, 0.2f);
    textured.kind = chart::core::TextureLine{solid(8, 8, Color{1, 1, 1, 1}), "line.png"};
    lines.push_back(std::move(textured));
    JudgeLine painted;
    painted.kind = chart::core::PaintLine{AnimFloat::fixed(20.0f), {}};
    lines.push_back(std::move(painted));
    chart::core::ChartSettings settings;
    settings.line_length_factor = 0.9583333f;
    chart::core::ChartModel chart(0.0f, std::move(lines), chart::core::BpmList({{0.0, 120.0}}), settings, {},
                                  {});

    CircleUi ui;
    res.camera.render_target = res.chart_target->target;
    // 0.5 lies before every note, 1.1 just past the click at 1.0, 1.6 past the drag at 1.5 and
    // inside the hold that began at 1.2, and 2.5 still inside that hold.
    for (double t : {0.5, 1.1, 1.6, 2.5}) {
      res.time = t;
      chart.update(res);
      framework::set_camera(res.camera);
      chart.render(ui, res);
      // Draws are batched; the flush sends them out while the chart's camera is still the current
      // one.
      framework::get_internal_gl().flush();
      framework::set_default_camera();
      // A frame has to leave the shared resource as it found it: no note still queued, and the
      // matrix stack back to its one base entry.
      EXPECT_TRUE(res.note_buffer.empty());
      EXPECT_EQ(res.model_stack.size(), 1u);
    }
    // One paint line over four frames gives 4 × 1 circles, so the other two lines must ask for
    // none.
    EXPECT_EQ(ui.circles, 4);
    EXPECT_EQ(window::gl::glGetError(), 0u);
    const Image picture = res.chart_target->target.texture.get_texture_data();
    std::size_t green = 0;
    // Four bytes make a pixel, red first: the hold's (0, 255, 0) counts, the drag's (255, 255, 0)
    // fails on its red.
    for (std::size_t i = 0; i < picture.bytes.size(); i += 4)
      if (picture.bytes[i + 1] > 200 && picture.bytes[i] < 50) ++green;
    EXPECT_GT(green, 0u);  // the held hold's body and tail
    // GL objects have to be released while the context lives, so the canvas and the chart target
    // go before the lambda returns.
    for (auto& l : chart.lines)
      if (auto* p = std::get_if<chart::core::PaintLine>(&l.kind)) p->canvas.get().target.reset();
    res.chart_target.reset();
  });
}

// The mean column of the clearly red pixels of a picture, or -1 when there are none.
double red_column(const Image& picture) {
  double sum = 0;
  std::size_t n = 0;
  for (std::size_t i = 0; i < picture.bytes.size(); i += 4) {
    // White and yellow are high in red too, so green and blue must be low as well, or such pixels
    // would pull the mean.
    if (picture.bytes[i] > 200 && picture.bytes[i + 1] < 50 && picture.bytes[i + 2] < 50) {
      // i / 4 is the pixel's index: byte 1304 of a picture 320 wide is pixel 326, which is column
      // 6.
      sum += static_cast<double>((i / 4) % picture.width);
      ++n;
    }
  }
  return n ? sum / static_cast<double>(n) : -1;
}

TEST(ChartGl, FlipXMirrorsLinesAndNotes) {
  framework::testing::in_first_frame([] {
    for (bool flip : {false, true}) {
      SCOPED_TRACE(flip);
      chart::core::ResourcePack pack = chart::testing::test_pack();
      for (chart::core::NoteSkin* skin : {&pack.note_skin, &pack.note_skin_mh}) {
        skin->click = solid(64, 16, Color{1, 0, 0, 1});
        skin->hold = solid(64, 64, Color{0, 1, 0, 1});
      }
      engine::config::Config config;
      if (flip) config.mods.insert(engine::config::Mods::FLIP_X);
      chart::core::Resource res = chart::testing::test_resource(config, {}, std::move(pack));
      ASSERT_TRUE(res.update_size({0, 0, 320, 180}));

      // A line right of the centre with one click a little above it.
      std::vector<JudgeLine> lines;
      JudgeLine right = line(0.0f, 0.5f, 0.0f);
      right.notes.push_back(note(NoteKind::click(), 1.0, 0.2));
      right.cache = chart::core::JudgeLineCache::create(right.notes);
      lines.push_back(std::move(right));
      chart::core::ChartModel chart(0.0f, std::move(lines), chart::core::BpmList({{0.0, 120.0}}), {}, {}, {});

      CircleUi ui;
      res.camera.render_target = res.chart_target->target;
      // The click is due at 1.0, so at 0.5 it is still on its way and visible.
      res.time = 0.5;
      chart.update(res);
      framework::set_camera(res.camera);
      framework::clear_background(Color{0, 0, 0, 1});
      chart.render(ui, res);
      framework::get_internal_gl().flush();
      framework::set_default_camera();

      const Image picture = res.chart_target->target.texture.get_texture_data();
      const double column = red_column(picture);
      // The -1 for a picture without red would pass the flipped case below, which asks just for a
      // small column, so it is ruled out first.
      ASSERT_GE(column, 0) << "the click was not drawn";
      const double centre = picture.width / 2.0;
      // With 320 columns the centre is 160 and the margin 40: the click must lie beyond column 200
      // unflipped and before column 120 flipped.
      if (flip)
        EXPECT_LT(column, centre - picture.width / 8.0);
      else
        EXPECT_GT(column, centre + picture.width / 8.0);
      res.chart_target.reset();
    }
  });
}

}  // namespace
