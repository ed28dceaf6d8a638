// Packs, play-time resources, the chart target, effects and hit effects on a real GL context
// (Mesa under xvfb-run).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fmt/format.h>

#include "audio/testing/fake_host.h"
#include "chart/testing/draw_harness.h"
#include "framework/testing/gl_window.h"
#include "chart/core/effect.h"
#include "chart/core/resource.h"
#include "chart/core/respack.h"
#include "chart/testing/resource.h"
#include "engine/testing/zip_writer.h"
#include "framework/camera.h"
#include "framework/context.h"
#include "framework/rand.h"
#include "framework/shapes.h"
#include "window/native/gl/gl_functions.h"

namespace {

using chart::core::ResourcePack;
using drawtest::bytes_of;
using drawtest::png;
using drawtest::png_of_size;
using drawtest::run_frames;
using framework::Color;
using framework::Image;
using framework::testing::in_first_frame;
using testing::HasSubstr;

// Reading the GL error also clears it, so each call covers the work since the previous read, and
// `where` names that stretch in the failure.
void expect_no_gl_error(const char* where) { EXPECT_EQ(window::gl::glGetError(), 0u) << where; }

// Builds a complete pack in memory, keyed by file name, with `info` as its info.yml. A test can
// write the map to disk, zip it, or replace one entry to spoil a single file.
std::map<std::string, engine::fs::Bytes> pack_files(std::string_view info) {
  std::map<std::string, engine::fs::Bytes> f;
  for (const char* n : {"click", "flick", "drag"}) {
    f[std::string(n) + ".png"] = png_of_size(8, 4);
    f[std::string(n) + "_mh.png"] = png_of_size(8, 4);
  }
  // 30 rows leave room for the two ends of 10 that INFO cuts off: 30 − 10 − 10 = 10 rows of body.
  f["hold.png"] = png_of_size(8, 30);
  f["hold_mh.png"] = png_of_size(8, 30);
  // With the [4, 2] of INFO the 32 × 16 sheet divides into square cells of 8 × 8.
  f["hit_fx.png"] = png(Image::gen_image_color(32, 16, Color{1, 1, 1, 1}));
  f["info.yml"] = bytes_of(info);
  // The bytes come from the WAV helper although the names end in .ogg, so a load succeeds only if
  // the decoder goes by content and not by extension.
  for (const char* n : {"click", "drag", "flick", "ending"}) f[std::string(n) + ".ogg"] = drawtest::wav(480);
  return f;
}

constexpr std::string_view INFO =
    "name: Pack\nauthor: tests\nhitFx: [4, 2]\nholdAtlas: [10, 10]\nholdAtlasMH: [10, 10]\n";

// An asset folder with the built-in pack under "respack/" and every icon the resources read.
void write_assets(const std::filesystem::path& root) {
  std::filesystem::create_directories(root / "respack");
  for (const auto& [name, bytes] : pack_files(INFO))
    support::testing::write_file(root / "respack" / name, std::string(bytes.begin(), bytes.end()));
  std::filesystem::create_directories(root / "rank");
  std::filesystem::create_directories(root / "mod");
  const auto icon = png_of_size(4, 4);
  const std::string icon_text(icon.begin(), icon.end());
  for (const char* f : chart::core::RANK_ICON_FILES) support::testing::write_file(root / f, icon_text);
  for (const char* f : chart::core::MOD_ICON_FILES) support::testing::write_file(root / f, icon_text);
  // All of these share one 4 × 4 PNG, player.jpg included, so here too the extension does not tell
  // the format.
  for (const char* f : {"player.jpg", "back.png", "retry.png", "resume.png", "proceed.png"})
    support::testing::write_file(root / f, icon_text);
  const auto sound = drawtest::wav(480);
  for (const char* f : {"click.ogg", "drag.ogg", "flick.ogg", "ending.ogg"})
    support::testing::write_file(root / f, std::string(sound.begin(), sound.end()));
}

// Members are built in order and destroyed in reverse: the runtime exists before it is entered,
// and the guard is gone before the runtime is. Swapping the two fields would break both.
struct GlRuntime {
  support::Runtime runtime;
  support::Runtime::EnterGuard guard = runtime.enter();
};

TEST(ResourceGl, PacksLoadFromTheAssetsAndFromAZip) {
  GlRuntime rt;
  support::testing::TempDir dir;
  write_assets(dir.path() / "assets");
  engine::testing::ZipWriter zip;
  for (const auto& [name, bytes] : pack_files(INFO)) zip.add({name, std::string(bytes.begin(), bytes.end())});
  support::testing::write_file(dir.path() / "pack.zip", zip.finish());
  in_first_frame([&] {
    framework::set_assets_folder((dir.path() / "assets").string());
    // The framework and the engine each keep an asset folder of their own, so both are pointed at
    // the same place before anything loads.
    engine::fs::set_assets_folder(dir.path() / "assets");
    // No path means the built-in pack, read from "respack/" in the asset folder.
    auto builtin = run_frames(ResourcePack::from_path(std::nullopt));
    ASSERT_TRUE(builtin) << builtin.error().one_line();
    EXPECT_EQ(builtin->note_skin.hold.height(), 30);
    auto zipped = run_frames(ResourcePack::from_path((dir.path() / "pack.zip").string()));
    ASSERT_TRUE(zipped) << zipped.error().one_line();
    EXPECT_EQ(zipped->hit_fx.width(), 32);
    // A path that does not exist must give an error; it must not fall back to the built-in pack,
    // which would load here.
    auto missing = run_frames(ResourcePack::from_path((dir.path() / "nothing.zip").string()));
    EXPECT_FALSE(missing);

    // An image wider than the GL context takes is refused before it is uploaded (here the
    // decoder's own limit, which is Mesa's, comes first).
    window::gl::GLint max = 0;
    window::gl::glGetIntegerv(0x0D33, &max);  // GL_MAX_TEXTURE_SIZE
    ASSERT_GT(max, 0);
    // The width max + 1 is cast to 16 bits below. A max of 16384 gives 16385, but 65535 would wrap
    // round to 0 and the image would no longer be too wide.
    ASSERT_LT(max, 65535);
    auto shared = std::make_shared<drawtest::MemoryFs::Shared>();
    shared->files = pack_files(INFO);
    shared->files["flick.png"] = png_of_size(static_cast<std::uint16_t>(max + 1), 1);
    auto wide = run_frames(ResourcePack::load(std::make_unique<drawtest::MemoryFs>(shared)));
    ASSERT_FALSE(wide);
    // The file system logs its reads in order, so flick.png as the last entry shows that loading
    // stopped at the wide image.
    EXPECT_EQ(shared->reads.back(), "flick.png");
    expect_no_gl_error("pack loads");
  });
}

TEST(ResourceGl, ResourceNewOverTheAssetFolder) {
  GlRuntime rt;
  support::testing::TempDir dir;
  write_assets(dir.path() / "assets");
  // The fake device offers one configuration, two channels of F32 from 8000 to 192000 Hz, so no
  // sound card is needed.
  auto host = std::make_shared<audio::testing::FakeHost>(std::make_shared<audio::testing::FakeDevice>(
      std::vector<audio::ConfigRange>{{2, 8000, 192000, audio::SampleFormat::F32}}));
  in_first_frame([&] {
    framework::set_assets_folder((dir.path() / "assets").string());
    engine::fs::set_assets_folder(dir.path() / "assets");
    auto chart = std::make_shared<drawtest::MemoryFs::Shared>();
    chart->files["song.mp3"] = drawtest::wav(4800);
    engine::config::Config config;
    // More than one sample is what gives the chart target the separate multisample pass that is
    // checked and resolved below.
    config.sample_count = 4;
    auto res = run_frames(chart::core::Resource::create(
        config, {}, std::make_unique<drawtest::MemoryFs>(chart), std::nullopt,
        chart::testing::fake_texture(0, 1, 1), chart::testing::fake_texture(0, 1, 1), false, host));
    ASSERT_TRUE(res) << res.error().one_line();
    // 4800 samples at 48000 a second last 0.1 s.
    EXPECT_DOUBLE_EQ(res->track_length, 0.1);
    EXPECT_EQ(res->rank_icons[5].width(), 4);
    EXPECT_NE(res->icon_proceed.id(), 0u);
    EXPECT_EQ(res->judge_line_color, res->res_pack.info.fx_perfect_color());
    // Only the music goes through the chart's file system: the icons come from the asset folder,
    // and the two textures were handed in ready made.
    EXPECT_EQ(chart->reads, std::vector<std::string>{"song.mp3"});

    // The chart target with four samples resolves into its current slot.
    ASSERT_TRUE(res->update_size({0, 0, 64, 32}));
    ASSERT_TRUE(res->chart_target && res->chart_target->ms_pass);
    auto& ctx = framework::get_quad_context();
    // Only the multisample side is cleared to green. The texture read below can turn green through
    // blit() alone, so the pixel check proves the resolve.
    ctx.begin_pass(*res->chart_target->ms_pass, window::PassAction::clear_color(0, 1, 0, 1));
    ctx.end_render_pass();
    res->chart_target->blit();
    const Image picture = res->chart_target->target.texture.get_texture_data();
    ASSERT_EQ(picture.bytes.size(), 64u * 32 * 4);
    // Pixel (30, 16) is number 16 × 64 + 30 = 1054 and starts at byte 4216; offset 1 is its green
    // and offset 0 its red.
    EXPECT_EQ(picture.bytes[4 * (16 * 64 + 30) + 1], 255);
    EXPECT_EQ(picture.bytes[4 * (16 * 64 + 30) + 0], 0);
    expect_no_gl_error("resource and resolve");

    // A missing icon fails the constructor with the loader's error.
    std::filesystem::remove(dir.path() / "assets" / "rank" / "V.png");
    auto failed = run_frames(chart::core::Resource::create(
        config, {}, std::make_unique<drawtest::MemoryFs>(chart), std::nullopt,
        chart::testing::fake_texture(0, 1, 1), chart::testing::fake_texture(0, 1, 1), false, host));
    ASSERT_FALSE(failed);
    EXPECT_THAT(failed.error().message(), HasSubstr("V.png"));
  });
}

TEST(ResourceGl, HoldBodyIsTheMiddleRows) {
  GlRuntime rt;
  in_first_frame([&] {
    // Red tail rows at the top, green body, blue head rows at the bottom.
    Image hold = Image::gen_image_color(6, 10, Color{0, 1, 0, 1});
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 6; ++x) {
        std::uint8_t* p = hold.bytes.data() + 4 * (y * 6 + x);
        // The image starts out green, so a marked row must lose its green too: rows 0 to 2 become
        // pure red, 8 and 9 pure blue, and 3 to 7 stay as they were.
        if (y < 3) p[0] = 255, p[1] = 0;
        if (y >= 8) p[2] = 255, p[1] = 0;
      }
    chart::core::NoteSkin skin = chart::testing::test_pack().note_skin;
    skin.hold = engine::SharedTexture::from_image(hold);
    // 10 − 3 − 2 leaves the five body rows, 3 to 7. The counts differ on purpose of the check:
    // taken the wrong way round they would keep rows 2 to 6, and the red row 2 would fail the
    // pixel loop.
    skin.hold_atlas = {3, 2};
    ASSERT_TRUE(skin.verify());
    skin.create_hold_body();
    ASSERT_TRUE(skin.hold_body);
    EXPECT_EQ(skin.hold_body->width(), 6);
    EXPECT_EQ(skin.hold_body->height(), 5);
    const Image body = skin.hold_body->texture().get_texture_data();
    for (std::size_t i = 0; i < body.bytes.size(); i += 4)
      ASSERT_EQ((std::array{body.bytes[i], body.bytes[i + 1], body.bytes[i + 2]}),
                (std::array<std::uint8_t, 3>{0, 255, 0}))
          << "pixel " << i / 4;
    expect_no_gl_error("hold body");
  });
}

// A 4 × 4 test pattern through one effect; the picture that comes out, read back.
Image run_effect(std::string_view preset, const Image& pattern) {
  chart::core::Resource res = chart::testing::test_resource();
  EXPECT_TRUE(res.update_size({0, 0, pattern.width, pattern.height}));
  // The pattern is the picture drawn so far.
  framework::Texture2D source = framework::Texture2D::from_image(pattern);
  source.set_filter(framework::FilterMode::Nearest);
  framework::Camera2D camera;
  // For a width of 4 the zoom is 0.5 around 2, so x = 0 lands on −1 and x = 4 on 1: the pattern
  // fills the target, one texel to a pixel.
  camera.zoom = {2.0f / pattern.width, 2.0f / pattern.height};
  camera.target = {pattern.width / 2.0f, pattern.height / 2.0f};
  camera.render_target = res.chart_target->target;
  framework::set_camera(camera);
  framework::draw_texture(source, 0, 0, framework::WHITE);
  // The effect takes the chart target as its input, so the batched pattern has to be in it before
  // the effect renders.
  framework::get_internal_gl().flush();

  auto effect = chart::core::Effect::create(0, 10, *chart::core::preset_shader(preset), {}, true);
  EXPECT_TRUE(effect) << effect.error().one_line();
  framework::Camera2D unit;  // the effect's rectangle is (-1, -1) to (1, 1) for a square target
  unit.zoom = {1, 1};
  framework::set_camera(unit);
  // Inside the effect's span of 0 to 10. The update has to follow, since it is what makes the
  // effect active; an inactive one renders nothing.
  res.time = 1;
  effect->update(res);
  effect->render(res);
  framework::get_internal_gl().flush();
  framework::set_default_camera();
  // Rendering an effect swaps the two slots of the chart target, so the result is read from the
  // current slot and not from the `camera.render_target` set above, which now names the input.
  Image out = res.chart_target->target.texture.get_texture_data();
  source.destroy();
  res.chart_target.reset();
  return out;
}

TEST(ResourceGl, PresetsCompileAndGrayscaleAndPixelGiveTheirPixels) {
  GlRuntime rt;
  in_first_frame([&] {
    for (std::string_view name : chart::core::preset_names()) {
      auto e = chart::core::Effect::create(0, 1, *chart::core::preset_shader(name), {}, false);
      EXPECT_TRUE(e) << name << ": " << e.error().one_line();
    }
    expect_no_gl_error("preset compiles");

    Image pattern = Image::gen_image_color(4, 4, Color{0, 0, 0, 1});
    const std::array<std::array<std::uint8_t, 3>, 4> colours{
        {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}}};
    // Each column has one colour in all four rows, so the checks do not depend on which way up the
    // picture is read. Copying three bytes leaves the alpha at 255.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) std::memcpy(pattern.bytes.data() + 4 * (y * 4 + x), colours[x].data(), 3);

    const Image grey = run_effect("grayscale", pattern);
    ASSERT_EQ(grey.bytes.size(), pattern.bytes.size());
    // Pure red, green, blue, white: 0.299, 0.587, 0.114 and 1 of full scale.
    const std::array<int, 4> expected{76, 150, 29, 255};
    for (int x = 0; x < 4; ++x) {
      const std::uint8_t* p = grey.bytes.data() + 4 * (2 * 4 + x);
      EXPECT_NEAR(p[0], expected[x], 2) << "column " << x;
      EXPECT_EQ(p[0], p[1]);
      EXPECT_EQ(p[1], p[2]);
    }

    // size 10 on a 4-pixel picture: factor 0.4, every coordinate rounds to 0, one colour.
    const Image pixel = run_effect("pixel", pattern);
    ASSERT_EQ(pixel.bytes.size(), pattern.bytes.size());
    // Starts at the second pixel and compares each with the first, so the test asks for a uniform
    // picture without fixing which colour it is.
    for (std::size_t i = 4; i < pixel.bytes.size(); i += 4)
      EXPECT_EQ(std::memcmp(pixel.bytes.data() + i, pixel.bytes.data(), 4), 0) << "pixel " << i / 4;
    expect_no_gl_error("effects");
  });
}

TEST(ResourceGl, AHitEffectShowsAtItsPosition) {
  GlRuntime rt;
  in_first_frame([&] {
    // A fixed seed makes whatever the emitter draws from the random generator the same on each
    // run.
    framework::srand(1);
    auto pack = chart::testing::test_pack();
    pack.hit_fx = engine::SharedTexture::from_image(Image::gen_image_color(32, 16, Color{1, 1, 1, 1}));
    auto emitter = chart::core::ParticleEmitter::create(pack, 1.0f, true);
    ASSERT_TRUE(emitter) << emitter.error().one_line();
    framework::RenderTarget target = framework::render_target(64, 64);
    framework::Camera2D camera;
    camera.zoom = {1, 1};
    camera.render_target = target;
    camera.viewport_rect = framework::IRect{0, 0, 64, 64};
    framework::set_camera(camera);
    // BLANK is fully transparent, so any alpha found afterwards was put there by the emitter.
    framework::clear_background(framework::BLANK);
    emitter->emit_at(0.5f, 0.5f, 0, Color{1, 0, 0, 1});
    emitter->draw(0.01f);
    framework::set_default_camera();
    const Image picture = target.texture.get_texture_data();
    // Gives the alpha of pixel (x, y) in the 64-wide picture. Position 0.5 falls on (0.5 + 1) / 2
    // × 64 = 48, the pixel tested next.
    auto alpha_at = [&](int x, int y) { return picture.bytes[4 * (y * 64 + x) + 3]; };
    // The sprite spans 0.2 around (0.5, 0.5): pixels 40..56 on both axes of 64.
    EXPECT_GT(alpha_at(48, 48), 100);
    EXPECT_GT(picture.bytes[4 * (48 * 64 + 48)], 100);  // tinted red
    // Pixel (16, 16) is position (−0.5, −0.5), the emit position mirrored on both axes, so an
    // effect drawn there would be caught.
    EXPECT_EQ(alpha_at(16, 16), 0);
    target.destroy();
    expect_no_gl_error("hit effect");
  });
}

}  // namespace
