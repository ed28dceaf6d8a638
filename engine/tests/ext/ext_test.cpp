/*
 * Table-driven checks of small engine helpers: mapping a texture onto a target, choosing a
 * viewport, parsing time text, opening links and paths, and a number type that refuses NaN. Most
 * tests list inputs with expected results and loop over them, naming the failing case in the
 * output. The opener tests pass a recording fake, so what would reach the system handler is
 * compared as plain strings. Two tests change process-wide state, the working folder and the panic
 * hook, and put it back before they end.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/ext/links.h"
#include "engine/ext/not_nan.h"
#include "engine/ext/texture_fill.h"
#include "engine/ext/time_text.h"
#include "engine/ext/viewport.h"
#include "log/testing/test_util.h"
#include "platform/testing/fakes.h"
#include "support/json/read.h"
#include "support/json/write.h"
#include "support/panic.h"

namespace {

using engine::ScaleType;
using framework::Rect;

TEST(UtilTest, TextureFillByScaleType) {
  struct Case {
    std::string name;
    float tw, th;
    Rect target;
    ScaleType scale;
    Rect uv;
  };
  // The uv rect is the part of the texture that covers the target. For 200x100 on a square, the
  // ratios are 2 and 1: cropping shows 1/2 of the width from x = (1 - 0.5) / 2 = 0.25, while
  // fitting inside spans twice the height from y = (1 - 2) / 2 = -0.5, leaving bands outside 0..1.
  // A zero size on either side would give no usable ratio, so those cases expect the whole
  // texture.
  const std::vector<Case> cases = {
      {"wide texture, square target, crop",
       200,
       100,
       {0, 0, 100, 100},
       ScaleType::CropCenter,
       {0.25f, 0, 0.5f, 1}},
      {"wide texture, square target, inside",
       200,
       100,
       {0, 0, 100, 100},
       ScaleType::Inside,
       {0, -0.5f, 1, 2}},
      {"wide texture, square target, fit", 200, 100, {0, 0, 100, 100}, ScaleType::Fit, {0, 0, 1, 1}},
      {"tall texture, wide target, crop",
       100,
       200,
       {5, 5, 200, 100},
       ScaleType::CropCenter,
       {0, 0.375f, 1, 0.25f}},
      {"tall texture, wide target, inside", 100, 200, {5, 5, 200, 100}, ScaleType::Inside, {-1.5f, 0, 4, 1}},
      {"equal ratios show the whole texture (crop)",
       160,
       90,
       {0, 0, 16, 9},
       ScaleType::CropCenter,
       {0, 0, 1, 1}},
      {"equal ratios show the whole texture (inside)",
       160,
       90,
       {0, 0, 16, 9},
       ScaleType::Inside,
       {0, 0, 1, 1}},
      {"empty texture", 0, 0, {0, 0, 100, 100}, ScaleType::CropCenter, {0, 0, 1, 1}},
      {"empty texture, inside", 0, 0, {0, 0, 100, 100}, ScaleType::Inside, {0, 0, 1, 1}},
      {"zero-height target", 200, 100, {0, 0, 100, 0}, ScaleType::Inside, {0, 0, 1, 1}},
      {"empty target", 200, 100, {0, 0, 0, 0}, ScaleType::CropCenter, {0, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Rect uv = engine::texture_fill_uv(c.tw, c.th, c.target, c.scale);
    EXPECT_FLOAT_EQ(uv.x, c.uv.x);
    EXPECT_FLOAT_EQ(uv.y, c.uv.y);
    EXPECT_FLOAT_EQ(uv.w, c.uv.w);
    EXPECT_FLOAT_EQ(uv.h, c.uv.h);
  }

  // The shading keeps texture, target and colour as given.
  framework::Texture2D tex;
  // Only the pixel size is filled in, because the uv calculation needs nothing else from the
  // texture.
  tex.raw.width = 200;
  tex.raw.height = 100;
  const auto shading =
      engine::TextureShading::create(tex, {1, 2, 100, 100}, ScaleType::CropCenter, {0.5f, 0.25f, 1, 0.75f});
  // Exact comparison works here because 0.25 and 0.5 have exact binary forms; the loop above
  // allows for rounding instead.
  EXPECT_EQ(shading.uv, (Rect{0.25f, 0, 0.5f, 1}));
  EXPECT_EQ(shading.target, (Rect{1, 2, 100, 100}));
  EXPECT_EQ(shading.color, (framework::Color{0.5f, 0.25f, 1, 0.75f}));
  EXPECT_EQ(shading.texture, tex);
}

// The JSON form is the camel-case name, not the enum's number, so reordering the enumerators
// leaves stored text valid, while renaming one breaks it. An unknown name is a read error and does
// not fall back to a default.
TEST(UtilTest, ScaleTypeTravelsByName) {
  EXPECT_EQ(*support::json::write(ScaleType::CropCenter), "\"cropCenter\"");
  EXPECT_EQ(*support::json::write(ScaleType::Fit), "\"fit\"");
  EXPECT_EQ(*support::json::read<ScaleType>("\"inside\""), ScaleType::Inside);
  EXPECT_FALSE(support::json::read<ScaleType>("\"stretch\""));
}

TEST(UtilTest, ViewportPrecedence) {
  using engine::Viewport;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::string name;
    std::optional<framework::IRect> override_viewport;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> target;
    float sw, sh;
    Viewport expected;
  };
  // Each case leaves the lower-ranked sources filled in, so a wrong order shows up as a wrong
  // size. An override passes through unclamped, negative x included. NaN and 1e12 are listed
  // because converting them to int with a plain cast is undefined behaviour; they must give 0 and
  // the largest 32-bit int.
  const std::vector<Case> cases = {
      {"override first, as set", framework::IRect{-3, 7, 10, 20}, {{640, 480}}, 800, 600, {-3, 7, 10, 20}},
      {"then the render target's size", std::nullopt, {{640, 480}}, 800, 600, {0, 0, 640, 480}},
      {"then the logical screen", std::nullopt, std::nullopt, 800, 600, {0, 0, 800, 600}},
      {"screen sizes truncate", std::nullopt, std::nullopt, 800.9f, 600.5f, {0, 0, 800, 600}},
      {"NaN gives 0, huge saturates", std::nullopt, std::nullopt, nan, 1e12f, {0, 0, 0, 2147483647}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(engine::choose_viewport(c.override_viewport, c.target, c.sw, c.sh), c.expected) << c.name;
}

TEST(UtilTest, ParseTime) {
  struct Case {
    std::string text;
    std::optional<double> expected;
  };
  // Parts combine in base 60: "1:00:05.5" is 1 * 3600 + 0 * 60 + 5.5 = 3605.5. The last part may
  // have a fraction or an exponent, and one plus sign may lead the whole text but not a later
  // part. A part before a colon must fit 32 unsigned bits, so 4294967295 passes and 4294967296 is
  // refused. Text whose value would not be finite is refused too.
  const std::vector<Case> cases = {
      {"90", 90},
      {"1:30", 90},
      {"1:00:05.5", 3605.5},
      {"+1:10", 70},
      {"0:0:1e2", 100},
      {"2:75", 195},  // parts are not limited to below 60
      {"+3", 3},
      {".5", 0.5},
      {"4294967295:0", 4294967295.0 * 60},
      {"1:2:3:4", std::nullopt},
      {"-5", std::nullopt},
      {"a:10", std::nullopt},
      {":10", std::nullopt},
      {"1:-2", std::nullopt},
      {"1:+", std::nullopt},
      {"+:5", std::nullopt},
      {"4294967296:0", std::nullopt},
      {"1: 2", std::nullopt},
      {"", std::nullopt},
      {"1:", std::nullopt},
      {"++1", std::nullopt},
      {"inf", std::nullopt},
      {"1:nan", std::nullopt},
      {"infinity", std::nullopt},
      {"1e999", std::nullopt},
      {"0x10", std::nullopt},
  };
  // Comparing whole optionals tells a refused text apart from one that parses to zero.
  for (const auto& c : cases) EXPECT_EQ(engine::parse_time(c.text), c.expected) << '"' << c.text << '"';
}

using platform::testing::RecordingOpener;

TEST(OpenerTest, WebLinksGoToTheHandlerUnchanged) {
  RecordingOpener opener;
  // Spaces, quotes and shell syntax are in the link to show that nothing is split, escaped or
  // expanded on the way to the opener.
  const std::string url = "https://example.com/a b?q=$(touch x)&r='1'";
  ASSERT_TRUE(engine::open_url(url, opener));
  EXPECT_EQ(opener.opened, std::vector<std::string>{url});
}

TEST(OpenerTest, OtherTextsAreRefusedWithoutStartingAnything) {
  RecordingOpener opener;
  for (const char* text : {"file:///etc/passwd", "/etc/passwd", "-h", "javascript:alert(1)",
                           "ms-settings:quietmomentshome", "http://", "httpx://a", "", "https://a\nb"}) {
    auto r = engine::open_url(text, opener);
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().kind(), support::ErrorKind::InvalidInput) << text;
  }
  // Checked once after the loop, so it covers all the refused texts together.
  EXPECT_TRUE(opener.opened.empty());
  // The scheme is matched without regard to case, yet the link is handed on with its original
  // capitals.
  ASSERT_TRUE(engine::open_url("HTTP://Example.com", opener));
  EXPECT_EQ(opener.opened, std::vector<std::string>{"HTTP://Example.com"});
}

TEST(OpenerTest, PathsOpenAbsoluteAndMustExist) {
  RecordingOpener opener;
  testutil::TempDir dir;
  auto missing = engine::open_path(dir / "missing", opener);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), support::ErrorKind::NotFound);

  // The folder name starts with a dash: passed on as given, a command-line handler could take it
  // for an option. The absolute form starts with the root and cannot be misread that way.
  testutil::write_file(dir / "-n" / "log.txt", "x");
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  auto r = engine::open_path("-n", opener);
  // The working folder belongs to the whole process, so it is restored before the assertion below,
  // which would leave the test early on failure.
  std::filesystem::current_path(cwd);
  ASSERT_TRUE(r);
  EXPECT_EQ(opener.opened, std::vector<std::string>{(dir / "-n").string()});
}

TEST(OpenerTest, TheHandlersFailureIsTheCallersError) {
  RecordingOpener opener;
  opener.failure = "failed to start xdg-open: No such file or directory";
  auto r = engine::open_url("https://example.com", opener);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), *opener.failure);
}

TEST(UtilTest, NotNanOrdersAndRefusesNaN) {
  // Infinity is accepted and sorts last. Keeping NaN out is what gives std::sort the consistent
  // ordering it requires, since NaN compares false with everything.
  std::vector<engine::NotNan> v = {engine::not_nan(2.5), engine::not_nan(-1), engine::not_nan(INFINITY),
                                   engine::not_nan(0)};
  std::sort(v.begin(), v.end());
  std::vector<double> sorted;
  for (auto x : v) sorted.push_back(x.value());
  EXPECT_EQ(sorted, (std::vector<double>{-1, 0, 2.5, INFINITY}));
  EXPECT_EQ(std::max(engine::not_nan(3), engine::not_nan(7)).value(), 7);

  // The empty hook keeps the expected panic quiet. EXPECT_THROW catches what is thrown, so the
  // reset below runs even when the expectation fails.
  support::set_panic_hook([](const support::PanicInfo&) {});
  EXPECT_THROW(engine::not_nan(std::nan("")), support::Panic);
  support::set_panic_hook(nullptr);
}

}  // namespace
