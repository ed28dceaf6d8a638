/*
 * Checks drawing with textures, the global atlas, file and image loading, material slots, and
 * which thread may create textures. Drawn quads are read back from the pending draw calls, and
 * uploads and deletions from the GL log. Textures made from images wait in the context's
 * texture_list until the atlas is built or they are destroyed. Loads are futures: poll() tells
 * whether a result is there, and the result itself may still be an error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/fixture.h"
#include "framework/file.h"
#include "framework/material.h"
#include "framework/telemetry.h"
#include "framework/texture.h"
#include "framework/camera.h"
#include "framework/window_thread.h"
#include "support/testing/temp_dir.h"

using namespace framework;

namespace {

class TextureTest : public fwtest::FrameworkTest {
 protected:
  // Reads the first pending draw call in vertex order, so something must have been drawn since the
  // last reset().
  std::vector<std::array<float, 4>> corners() {  // x, y, u, v
    std::vector<std::array<float, 4>> out;
    for (const QuadVertex& v : quad().draw_call(0).vertices)
      out.push_back({v.position[0], v.position[1], v.uv[0], v.uv[1]});
    return out;
  }
  Texture2D texture(std::uint16_t w, std::uint16_t h) {
    return Texture2D::from_image(Image::gen_image_color(w, h, WHITE));
  }
};

}  // namespace

TEST_F(TextureTest, FlipRotationAndTint) {
  Texture2D t = texture(100, 50);
  DrawTextureParams flip;
  flip.flip_x = true;
  // At x = 10 and 100 wide, the quad spans 10 to 110. The flip swaps the positions: corner 0 moves
  // to 110 and corner 1 to 10, while u still runs from 0 to 1, which mirrors the picture.
  draw_texture_ex(t, 10, 0, WHITE, flip);
  auto c = corners();
  EXPECT_FLOAT_EQ(c[0][0], 110);
  EXPECT_FLOAT_EQ(c[1][0], 10);
  EXPECT_FLOAT_EQ(c[0][2], 0);  // texture coordinates keep their order
  EXPECT_FLOAT_EQ(c[1][2], 1);

  // Without this the second quad could join the first one's call, and corner 0 would still be the
  // flipped one.
  quad().reset();
  DrawTextureParams turn;
  turn.rotation = 3.14159265f / 2;
  draw_texture_ex(t, 0, 0, Color{2, -1, 0.5f, 1}, turn);
  c = corners();
  // The turn is about the centre, 50, 25. Corner 0 lies at -50, -25 from it; a quarter turn makes
  // that 25, -50, so the corner ends at 75, -25.
  EXPECT_NEAR(c[0][0], 75, 1e-4);
  EXPECT_NEAR(c[0][1], -25, 1e-4);
  const QuadVertex& v = quad().draw_call(0).vertices[0];
  // Components are clamped and truncated: 2 gives 255, -1 gives 0, and 0.5 * 255 = 127.5 gives
  // 127.
  EXPECT_EQ((std::array<int, 4>{v.color[0], v.color[1], v.color[2], v.color[3]}),
            (std::array<int, 4>{255, 0, 127, 255}));
}

TEST_F(TextureTest, TexturesInTheGlobalAtlasAreDrawnFromIt) {
  Texture2D a = texture(10, 10), b = texture(20, 8);
  EXPECT_EQ(g().texture_list.size(), 2u);
  build_textures_atlas();
  EXPECT_TRUE(g().texture_list.empty());
  EXPECT_EQ(telemetry::strings().back(), "Atlas: 512 512");
  draw_texture(b, 0, 0, WHITE);
  auto dc = quad().draw_call(0);
  Texture2D atlas = g().atlas.texture();
  EXPECT_EQ(dc.texture, atlas.raw);
  // The atlas finds the region by the GL name of the original texture, in pixels. Dividing by the
  // side of 512 turns it into the coordinates the quad must carry.
  Rect r = *g().atlas.get(b.raw.texture);
  EXPECT_FLOAT_EQ(dc.vertices[0].uv[0], r.x / 512);
  EXPECT_FLOAT_EQ(dc.vertices[2].uv[1], (r.y + r.h) / 512);
  (void)a;
}

TEST_F(TextureTest, DeletingTakesTexturesOffTheListAndScreenDataFreesItsCopy) {
  Texture2D a = texture(2, 2), b = texture(2, 2);
  a.destroy();
  ASSERT_EQ(g().texture_list.size(), 1u);
  EXPECT_EQ(g().texture_list[0], b);
  gl.clear();
  Image shot = get_screen_data();
  EXPECT_EQ(shot.width, 1280);
  EXPECT_EQ(shot.height, 720);
  // The screen is read by way of a texture of its own; one deletion shows that it doesn't outlive
  // the call.
  EXPECT_EQ(gl.count("glDeleteTextures"), 1u);
}

TEST_F(TextureTest, FileLoadsReportJoinedPathsAndTakeTheirValueOnce) {
  const support::testing::TempDir folder;
  const std::filesystem::path& dir = folder.path();
  set_assets_folder(dir.string());
  auto missing = load_file("nope.bin").poll();
  // The outer optional says that the load has finished, the inner value whether it succeeded. A
  // missing file is finished and failed.
  ASSERT_TRUE(missing);
  ASSERT_FALSE(*missing);
  std::string text = missing->error().display();
  EXPECT_TRUE(text.starts_with("Couldn't load file " + (dir / "nope.bin").string() + ": Error: IOError("))
      << text;
  EXPECT_EQ(missing->error().kind(), support::ErrorKind::NotFound);
  const auto* record = missing->error().payload<FileError>();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->path, (dir / "nope.bin").string());
  EXPECT_EQ(record->kind.os_error, ENOENT);

  {
    // The temporary stream closes at the semicolon, so the three bytes are written before the load
    // starts.
    std::ofstream(dir / "x.bin") << "abc";
  }
  FileLoadingFuture f = load_file("x.bin");
  auto first = f.poll();
  ASSERT_TRUE(first && *first);
  EXPECT_EQ((*first)->size(), 3u);
  EXPECT_FALSE(f.poll());  // the value was taken out

  // Absolute paths stand alone; from a frame task the load is ready at the first poll.
  auto task = [](std::string p) -> support::FrameTask<std::size_t> {
    // The path is a parameter, which the coroutine keeps a copy of. A capture would dangle,
    // because the lambda object is gone at the end of this statement and the task is polled after
    // it.
    auto bytes = co_await load_file(p);
    co_return bytes ? bytes->size() : 0;
  }((dir / "x.bin").string());
  EXPECT_TRUE(task.poll());
  EXPECT_EQ(task.take_result(), 3u);

  auto img = load_image("x.bin");
  ASSERT_TRUE(img.poll());
  EXPECT_FALSE(img.take_result());  // not a picture: an error, not a stop
  std::filesystem::remove_all(dir);
}

class MaterialTest : public fwtest::FrameworkTest {};

TEST_F(MaterialTest, DeletedSlotsAreReusedLowestFirst) {
  std::vector<Material> m;
  for (int i = 0; i < 5; ++i) m.push_back(*load_material("v", "f", {}));
  // Slots 0 to 3 belong to the built-in pipelines, so five materials get 4 to 8.
  EXPECT_EQ(m[0].pipeline.index, 4u);
  EXPECT_EQ(m[4].pipeline.index, 8u);
  m[3].destroy();  // slot 7
  m[1].destroy();  // slot 5
  // Slot 5 comes first although 7 was freed earlier. With both holes filled, the next material
  // gets a new slot, 9.
  EXPECT_EQ(load_material("v", "f", {})->pipeline.index, 5u);
  EXPECT_EQ(load_material("v", "f", {})->pipeline.index, 7u);
  EXPECT_EQ(load_material("v", "f", {})->pipeline.index, 9u);
}

TEST_F(MaterialTest, ReservedNamesStopAndShaderErrorsComeBack) {
  auto with_texture = [](std::string name) {
    MaterialParams p;
    p.textures = {std::move(name)};
    return p;
  };
  EXPECT_EQ(fwtest::panic_message([&] { (void)load_material("v", "f", with_texture("Texture")); }),
            "you can't use name `Texture` for your texture. This name is reserved for the texture "
            "that will be drawn with that material");
  EXPECT_EQ(fwtest::panic_message([&] { (void)load_material("v", "f", with_texture("_ScreenTexture")); }),
            "you can't use name `_ScreenTexture` for your texture in shaders. This name is reserved "
            "for screen texture");
  EXPECT_TRUE(load_material("v", "f", with_texture("texture")));
  EXPECT_TRUE(load_material("v", "f", with_texture("_ScreenTextureBlur")));

  // Compared after the failed load: a shader that doesn't compile must not use up a slot.
  std::size_t slots = quad().pipeline_slots();
  // Just the text "broken" fails, so the vertex shader passes and the error has to name the
  // fragment stage.
  gl.compiles = [](window::gl::GLenum, std::string_view src) { return src != "broken"; };
  gl.compile_log = "0:1: syntax error";
  auto bad = load_material("v", "broken", {});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(),
            window::ShaderError::compilation(window::ShaderType::Fragment, "0:1: syntax error").to_error());
  EXPECT_EQ(quad().pipeline_slots(), slots);
}

TEST_F(MaterialTest, AScreenTextureMentionInACommentCounts) {
  auto m = *load_material("v", "void main() {} // _ScreenTexture", {});
  gl_use_material(m);
  quad().geometry(std::span<const QuadVertex>(std::vector<QuadVertex>(3)),
                  std::span<const std::uint16_t>(std::vector<std::uint16_t>{0, 1, 2}));
  // This changes the pipeline for later geometry. The pending call keeps its own, so the flush
  // still makes the screen copy.
  gl_use_default_material();
  EXPECT_FALSE(quad().get_pipeline());
  get_internal_gl().flush();
  EXPECT_EQ(gl.count("glCopyTexImage2D"), 1u);
}

TEST_F(TextureTest, WorkersReadFilesWithoutTheWindowThreadsContext) {
  const support::testing::TempDir folder;
  const std::filesystem::path& dir = folder.path();
  {
    std::ofstream(dir / "w.bin") << "12345";
  }
  set_assets_folder(dir.string());
  std::optional<FileResult> got;
  std::thread worker([&] { got = load_file("w.bin").poll(); });  // ready at the first poll
  // The join comes before `got` is read, which orders the worker's write ahead of the checks.
  worker.join();
  ASSERT_TRUE(got && *got);
  EXPECT_EQ((*got)->size(), 5u);
}

// Only the thread that made the context uploads textures: another one has no GL context,
// and the texture list is the frame's. Its request gets the empty texture and calls no GL.
TEST_F(TextureTest, OnlyTheWindowThreadMakesTextures) {
  const Image picture = Image::gen_image_color(2, 2, WHITE);
  EXPECT_TRUE(on_window_thread());
  gl.clear();
  // Both start values are the opposite of what is expected, so a worker that left them untouched
  // would fail the checks.
  bool worker_on_window_thread = true;
  Texture2D made_elsewhere{window::Texture{7, 3, 3}};
  std::thread worker([&] {
    worker_on_window_thread = on_window_thread();
    made_elsewhere = Texture2D::from_image(picture);
  });
  worker.join();
  EXPECT_FALSE(worker_on_window_thread);
  EXPECT_EQ(made_elsewhere, Texture2D::empty());
  EXPECT_TRUE(gl.calls.empty());
  EXPECT_TRUE(g().texture_list.empty());

  const Texture2D here = Texture2D::from_image(picture);
  EXPECT_NE(here.raw.texture, 0u);
  EXPECT_EQ(g().texture_list.size(), 1u);

  framework::reset_global_context_for_tests();
  EXPECT_FALSE(on_window_thread()) << "no context, no window thread";
  start();
}
