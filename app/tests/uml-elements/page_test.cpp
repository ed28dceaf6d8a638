// A whole event page as the service sends it, through the parser with the real factory and
// drawn over the recording GL table with the event scene's variables.

#include <algorithm>

#include "fixture.h"

namespace umltest {
namespace {

// The extent and number of the batched vertices of one colour, and their textures.
struct Shape {
  float x0 = 9, y0 = 9, x1 = -9, y1 = -9;
  std::size_t vertices = 0;
  std::vector<std::uint32_t> textures;
};

Shape shape_of(const std::vector<framework::QuadGl::DrawCallView>& calls,
               std::array<std::uint8_t, 4> colour) {
  Shape s;
  for (const auto& c : calls) {
    bool used = false;
    for (const auto& v : c.vertices) {
      if (!std::equal(std::begin(v.color), std::end(v.color), colour.begin())) continue;
      s.x0 = std::min(s.x0, v.position[0]);
      s.y0 = std::min(s.y0, v.position[1]);
      s.x1 = std::max(s.x1, v.position[0]);
      s.y1 = std::max(s.y1, v.position[1]);
      ++s.vertices;
      used = true;
    }
    if (used) s.textures.push_back(c.texture.texture);
  }
  return s;
}

TEST_F(ElementsTest, AServedEventPageDrawsWhereItSays) {
  auto gate = std::make_shared<tt::Gate>();
  const std::string png = png_bytes(h.root_dir, 64, 32, {0, 0, 1, 1});
  api.route("GET", "/img/banner.png", [gate, png](const tt::RecordedRequest&) {
    gate->hold();
    return tt::FakeAnswer(200, png, "image/png");
  });
  api.route("GET", "/tarvo-api/collection/3", tt::FakeAnswer(200, collection_json(3, {21, 22, 23})));

  Uml doc = parse(event_page(api.origin()));
  ASSERT_TRUE(gate->wait_for_arrivals(1));

  // Before the picture arrives: its rectangle counts, nothing of it is drawn.
  auto size = frame(doc);
  ASSERT_TRUE(size) << size.error().message();
  EXPECT_FLOAT_EQ(size->width, 1.3f);
  EXPECT_FLOAT_EQ(size->height, 1.6f);
  EXPECT_EQ(rect(doc, "banner"), (Rect{0.9f, 0.5f, 0.4f, 0.2f}));
  const std::uint32_t white = h.quad().white_texture().texture;
  // The picture would be the only shape tinted white on a texture of its own.
  EXPECT_EQ(shape_of(calls(), {255, 255, 255, 255}).textures, (std::vector<std::uint32_t>{}));

  const Shape plain = shape_of(calls(), {255, 0, 0, 255});
  EXPECT_EQ(plain.vertices, 4u);
  EXPECT_NEAR(plain.x0, 0.1f, 1e-4f);
  EXPECT_NEAR(plain.y0, 0.5f, 1e-4f);
  EXPECT_NEAR(plain.x1, 0.4f, 1e-4f);
  EXPECT_NEAR(plain.y1, 0.7f, 1e-4f);
  const Shape round = shape_of(calls(), {0, 255, 0, 255});
  EXPECT_GT(round.vertices, 4u);
  EXPECT_NEAR(round.x0, 0.5f, 1e-4f);
  EXPECT_NEAR(round.x1, 0.8f, 1e-4f);
  EXPECT_NEAR(round.y1, 0.7f, 1e-4f);

  // The title is bold and centred on 0.7; the body wraps inside 0.8 from its left edge.
  const Rect title = rect(doc, "bold");
  EXPECT_NEAR(title.x + title.w / 2, 0.7f, 1e-4f);
  const Rect body = rect(doc, "body");
  EXPECT_NEAR(body.x, 0.1f, 1e-4f);
  EXPECT_LE(body.w, 0.8f + 1e-4f);
  EXPECT_GT(body.h, 2 * title.h * 0.7f / 1.4f);

  gate->release();
  wait_for_jobs(doc);
  h.advance(0.5f);
  ASSERT_TRUE(frame(doc));
  const Shape banner = shape_of(calls(), {255, 255, 255, 255});
  ASSERT_EQ(banner.vertices, 4u);
  ASSERT_EQ(banner.textures.size(), 1u);
  EXPECT_NE(banner.textures[0], white);
  EXPECT_NEAR(banner.x0, 0.9f, 1e-4f);
  EXPECT_NEAR(banner.x1, 1.3f, 1e-4f);
  EXPECT_NEAR(banner.y1, 0.7f, 1e-4f);
  ASSERT_EQ(grid.sets.size(), 1u);
  EXPECT_EQ(grid.sets[0].size(), 3u);
  EXPECT_EQ(grid.made.at(0).cols, 3u);
  EXPECT_EQ(grid.row_heights.back(), 0.25f);

  // The page's own counter went up once a frame; the button is read from the global.
  EXPECT_FLOAT_EQ(number(doc, "visits"), 2);
  EXPECT_EQ(button(doc, "b"), (ButtonState{-1.0f, 0, false}));
  std::optional<std::string> action;
  // The bar is turned about (0.4, 1.45): its unturned right end is outside, a point on the
  // turned bar is inside.
  EXPECT_FALSE(tap(doc, {0.54f, 1.45f}, action));
  const float c = std::cos(0.6f), s = std::sin(0.6f);
  EXPECT_TRUE(tap(doc, {0.4f + 0.12f * c, 1.45f + 0.12f * s}, action));
  EXPECT_EQ(action, "exit");
  EXPECT_EQ(warnings("failed"), 0u);
}

}  // namespace
}  // namespace umltest
