/*
 * Exercises text loading, measuring and drawing, scene stepping with its nodes, tags and cameras,
 * timed waits, and the growth of the glyph atlas. The tests work on shared global state: g() for
 * the context, quad() for the recorded draw calls and gl for a log of GL calls. Drawing is checked
 * through recorded vertices and calls, not pixels. Scene tests set the passing of time by hand,
 * and an added node takes part from the step after the one in which it joins.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "common/fixture.h"
#include "framework/exec.h"
#include "framework/experimental/scene.h"
#include "framework/text.h"

using namespace framework;
using namespace framework::experimental;

namespace {

class TextTest : public fwtest::FrameworkTest {};

}  // namespace

TEST_F(TextTest, LoadedFontsPrecacheCodePointsBelow255AtFifteenPixels) {
  auto index = load_ttf_font_from_bytes(builtin_font_bytes());
  ASSERT_TRUE(index);
  EXPECT_EQ(*index, 1u);
  Font& f = font_at(*index);
  // Code points 0 to 254 make 255 entries; 255 itself is the first one left out.
  EXPECT_EQ(f.cached_count(), 255u);
  EXPECT_TRUE(f.has_cached(0, 15));
  EXPECT_TRUE(f.has_cached(254, 15));
  EXPECT_FALSE(f.has_cached(255, 15));
  std::vector<std::uint8_t> junk(10, 1);
  EXPECT_FALSE(load_ttf_font_from_bytes(junk));
  EXPECT_EQ(preload_characters().size(), 79u);
}

TEST_F(TextTest, TheDefaultFontIsTheEmbeddedOneAndNeedsNoFileOnDisk) {
  ASSERT_FALSE(builtin_font_bytes().empty());
  // A second copy of the font, loaded by hand into its own atlas, gives the expected numbers.
  // Measuring with no font index must match them, which ties the default to the embedded bytes.
  auto own = Font::load_from_bytes(std::make_shared<SharedAtlas>(Atlas()), builtin_font_bytes());
  ASSERT_TRUE(own);
  const TextDimensions expected = own->measure_text("Tarvo gy", 24, 1, 1, 1);
  const TextDimensions got = measure_text("Tarvo gy", std::nullopt, 24);
  EXPECT_GT(got.width, 0.0f);
  EXPECT_FLOAT_EQ(got.width, expected.width);
  EXPECT_FLOAT_EQ(got.height, expected.height);
  EXPECT_FLOAT_EQ(got.offset_y, expected.offset_y);
}

TEST_F(TextTest, DrawTextQuadsLieInsideTheMeasuredBox) {
  const float x = 100, y = 200;
  TextDimensions d = measure_text("Hello", std::nullopt, 32);
  draw_text("Hello", x, y, 32.9f, WHITE);
  ASSERT_EQ(quad().draw_calls_count(), 1u);  // one atlas texture: one draw call
  auto dc = quad().draw_call(0);
  ASSERT_EQ(dc.vertices.size(), 20u);
  float min_x = 1e9, max_x = -1e9, min_y = 1e9, max_y = -1e9;
  for (const QuadVertex& v : dc.vertices) {
    min_x = std::min(min_x, v.position[0]);
    max_x = std::max(max_x, v.position[0]);
    min_y = std::min(min_y, v.position[1]);
    max_y = std::max(max_y, v.position[1]);
  }
  EXPECT_GE(min_x, x - 0.5f);
  EXPECT_LE(max_x, x + d.width + 0.5f);
  EXPECT_NEAR(min_y, y - d.offset_y, 0.01f);  // the tallest glyph touches the top
  EXPECT_NEAR(max_y, y - d.offset_y + d.height, 0.01f);
  EXPECT_TRUE(font_at(std::nullopt).has_cached(U'H', 32));  // 32.9 draws at 32

  quad().reset();
  draw_text("H", 0, 0, -5, WHITE);  // size 0: glyphs of no pixels
  EXPECT_TRUE(font_at(std::nullopt).has_cached(U'H', 0));
}

TEST_F(TextTest, RotationTurnsTheLineAboutItsStart) {
  TextParams p;
  p.font_size = 20;
  p.rotation = 3.14159265f / 2;
  draw_text_ex("ll", 50, 50, p);
  auto dc = quad().draw_call(0);
  // The second glyph's quad starts one advance further down the rotated pen line.
  float adv = font_at(std::nullopt).character(U'l', 20).advance;
  // Vertex 4 is the first corner of the second quad. Both quads show the same letter, so the
  // distance between matching corners is the pen's movement alone, and after a quarter turn that
  // lies wholly in y.
  float first_x = dc.vertices[0].position[0], second_x = dc.vertices[4].position[0];
  float first_y = dc.vertices[0].position[1], second_y = dc.vertices[4].position[1];
  EXPECT_NEAR(second_x, first_x, 1e-3);
  EXPECT_NEAR(second_y - first_y, adv, 1e-3);

  Vec2 c = get_text_center("ll", std::nullopt, 20, 1, 0);
  TextDimensions d = measure_text("ll", std::nullopt, 20);
  EXPECT_FLOAT_EQ(c.x, d.width / 2);
  EXPECT_FLOAT_EQ(c.y, -d.height / 2);
}

TEST_F(TextTest, HighDpiRasterisesLargerAndMeasuresLogical) {
  TextDimensions one = measure_text("Hello", std::nullopt, 16);
  display.state.window_scale = 2;
  TextDimensions two = measure_text("Hello", std::nullopt, 16);
  EXPECT_TRUE(font_at(std::nullopt).has_cached(U'H', 32));
  EXPECT_NEAR(two.width, one.width, 0.05f);
  auto [size, scale, aspect] = camera_font_scale(20);
  EXPECT_EQ(size, 40);  // 20 world units over a 360-unit-high screen of 720 pixels
  // 40 raster pixels stand for 20 world units, so the scale is 20 / 40.
  EXPECT_FLOAT_EQ(scale, 0.5f);
  EXPECT_FLOAT_EQ(aspect, 1.0f);
}

class SceneTest : public fwtest::FrameworkTest {};

namespace {
// Counts its calls through pointers into the test's locals, because the scene owns the node once
// it is added. Those locals must outlive any step that can still call the node.
struct CountingNode : Node {
  int* updates;
  int* fixed;
  float* seen_frame_time;
  CountingNode(int* u, int* f, float* t) : updates(u), fixed(f), seen_frame_time(t) {}
  void update(NodeHandle) override { ++*updates; }
  // The frame time is read inside the fixed update, where it should be the fixed step and not the
  // length of the whole frame.
  void fixed_update(NodeHandle) override {
    ++*fixed;
    *seen_frame_time = get_frame_time();
  }
};
}  // namespace

TEST_F(SceneTest, DeltaSnappingAndFixedUpdates) {
  // 0.01675 is about 0.00008 s away from 1/60, near enough to snap to it. The accumulator then
  // holds exactly one step and keeps it, as a fixed update needs more than 1/60.
  scene_step_at(0.01675);
  EXPECT_EQ(scene_accumulated_time(), 1.0 / 60.0);  // snapped exactly
  clear_scene_for_tests();
  scene_step_at(0.0171);
  EXPECT_EQ(scene_accumulated_time(), 0.0171 - 1.0 / 60.0);  // not snapped: one fixed update
  clear_scene_for_tests();

  int updates = 0, fixed = 0;
  float ft = 0;
  add_node(std::make_unique<CountingNode>(&updates, &fixed, &ft));
  EXPECT_EQ(node_count(), 0u);  // joins at the end of the step
  scene_step_at(0.0);
  EXPECT_EQ(node_count(), 1u);
  // 0.09 s holds five steps of 1/60 (0.08333) and leaves 0.00667, while update runs once for the
  // frame. The node joined at the end of the step at 0.0 and was not updated in it.
  scene_step_at(0.09);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(fixed, 5);
  EXPECT_NEAR(scene_accumulated_time(), 0.00667, 1e-5);
  EXPECT_FLOAT_EQ(ft, 1.0f / 60.0f);
  EXPECT_FALSE(in_fixed_update());
}

TEST_F(SceneTest, NodesBorrowDeleteAndClear) {
  int u = 0, f = 0;
  float t = 0;
  NodeHandle keep = add_node(std::make_unique<CountingNode>(&u, &f, &t), /*permanent=*/true);
  NodeHandle gone = add_node(std::make_unique<CountingNode>(&u, &f, &t));
  scene_step_at(0);
  // get_node hands out an exclusive borrow that lasts until release_node. While it is out, a
  // second get_node gives null and clear_scene panics; a second release panics too.
  Node* n = get_node(gone);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(get_node(gone), nullptr);  // already borrowed
  EXPECT_EQ(fwtest::panic_message([] { clear_scene(); }), "assertion failed: unsafe { *cell.used == false }");
  release_node(gone);
  EXPECT_NE(fwtest::panic_message([&] { release_node(gone); }), "<no panic>");
  clear_scene();
  EXPECT_EQ(node_count(), 1u);
  EXPECT_EQ(get_node(gone), nullptr);
  ASSERT_NE(get_node(keep), nullptr);
  release_node(keep);
  delete_node(keep);
  scene_step_at(0.001);
  EXPECT_EQ(node_count(), 0u);
  EXPECT_NE(fwtest::panic_message([] { set_camera_slot(4, Camera2D{}); }), "<no panic>");
}

TEST_F(SceneTest, TagMapFindsLiveNodesUntilTheSceneIsCleared) {
  int u = 0, f = 0;
  float t = 0;
  NodeHandle a = add_node(std::make_unique<CountingNode>(&u, &f, &t), /*permanent=*/true);
  NodeHandle b = add_node(std::make_unique<CountingNode>(&u, &f, &t));
  NodeHandle c = add_node(std::make_unique<CountingNode>(&u, &f, &t));
  tag_node("enemy", b);
  tag_node("enemy", a);
  tag_node("enemy", b);  // listed once
  tag_node("hud", c);
  EXPECT_EQ(nodes_with_tag("enemy"), (std::vector<NodeHandle>{b, a}));
  EXPECT_EQ(nodes_with_tag("hud"), (std::vector<NodeHandle>{c}));
  EXPECT_TRUE(nodes_with_tag("nobody").empty());

  delete_node(b);
  EXPECT_EQ(nodes_with_tag("enemy"), (std::vector<NodeHandle>{a}));
  // A new node in b's slot has another generation and is not b's entry.
  scene_step_at(0);
  NodeHandle reused = add_node(std::make_unique<CountingNode>(&u, &f, &t));
  // If the slot were not reused, the next check would pass without testing the generation.
  ASSERT_EQ(reused.index, b.index);
  EXPECT_EQ(nodes_with_tag("enemy"), (std::vector<NodeHandle>{a}));

  // Clearing empties the map, also of the permanent node that stays in the scene.
  clear_scene();
  // Shows that the node is still alive, so the empty tag list below comes from the clearing and
  // not from a dead node.
  ASSERT_NE(get_node(a), nullptr);
  release_node(a);
  EXPECT_TRUE(nodes_with_tag("enemy").empty());
  EXPECT_TRUE(nodes_with_tag("hud").empty());
}

TEST_F(SceneTest, CameraSlotsDrawEveryNodePerCamera) {
  struct Drawer : Node {
    std::vector<int>* slots;
    explicit Drawer(std::vector<int>* s) : slots(s) {}
    void draw(NodeHandle) override { slots->push_back(*current_camera_slot()); }
  };
  std::vector<int> slots;
  add_node(std::make_unique<Drawer>(&slots));
  // The node joins at the end of this step and is not drawn in it, so the list holds just the
  // draws of the next step. The slots are set as 2, then 0, but drawn in ascending order.
  scene_step_at(0);
  set_camera_slot(2, Camera2D{});
  set_camera_slot(0, Camera2D{});
  scene_step_at(0.01);
  EXPECT_EQ(slots, (std::vector<int>{0, 2}));
  EXPECT_FALSE(g().camera_matrix);  // each slot's camera is popped again
}

TEST_F(SceneTest, TimedWaitsAndAnimatedSprites) {
  int done = 0;
  // The counter is passed as a parameter, which the coroutine copies into its frame. A capture
  // would live in the temporary lambda, which is gone before the wait ends.
  start_coroutine([](int* d) -> support::FrameTask<void> {
    co_await wait_seconds(0.1f);
    ++*d;
  }(&done));
  g().coroutines.time_override = 0.04;
  // The main routine keeps the coroutines stepping.
  set_main_routine([]() -> support::FrameTask<void> {
    for (;;) co_await support::next_frame();
  }());
  frame();
  frame();
  EXPECT_EQ(done, 0);
  frame();  // 0.12 s have passed
  EXPECT_EQ(done, 1);
  EXPECT_EQ(active_coroutines_count(), 0u);

  g().frame_time = 1.0 / 60.0;
  AnimatedSprite sprite;
  // Three frames at 100 per second: each update of 1/60 s moves on by one, giving 1, 2, 0, 1.
  sprite.animations = {{3, 100}};
  for (int i = 0; i < 4; ++i) sprite.update();  // 1/60 s each, more than 1/100
  EXPECT_EQ(sprite.frame, 1u);                  // 4 frames, wrapped at 3
  sprite.animations = {{0, 10}};
  EXPECT_NE(fwtest::panic_message([&] { sprite.update(); }), "<no panic>");
}

// Deleting a texture that a queued draw call still samples would spoil that draw, so the batch has
// to go out first.
TEST_F(TextTest, AGrowingAtlasDrawsTheBatchBeforeItsOldTextureGoes) {
  Atlas& atlas = g().atlas;
  Texture2D first = atlas.texture();
  draw_texture(first, 0, 0, WHITE);  // a pending draw call sampling the atlas texture
  atlas.cache_sprite(1, Image::gen_image_color(600, 600, WHITE));  // grows to 1024
  // Leaves just the calls of the next texture() in the log, where both the draw and the deletion
  // are expected.
  gl.clear();
  Texture2D second = atlas.texture();
  EXPECT_NE(second.raw.texture, first.raw.texture);
  auto log = gl.log();
  auto drawn = std::find_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.starts_with("glDrawElements"); });
  auto deleted = std::find(log.begin(), log.end(), fmt::format("glDeleteTextures(1, {})", first.raw.texture));
  ASSERT_NE(drawn, log.end());
  ASSERT_NE(deleted, log.end());
  EXPECT_LT(drawn - log.begin(), deleted - log.begin());
  EXPECT_EQ(quad().draw_calls_count(), 0u);
}
