// The loading screen and the illustration it is built around: the tips, the charter
// references, the colour and blur of the picture, and the hand-over to the play scene,
// over the recording GL table, an in-memory chart folder and a clock driven by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

#include "chart/testing/draw_harness.h"
#include "ui/testing/ui_fixture.h"
#include "play/scene/loading.h"
#include "ui/buttons.h"
#include "support/testing/temp_dir.h"

using namespace engine;
using namespace chart;
using namespace play::scene;
using namespace ui;

namespace {

// A set drops repeats, so its size equals the list's only when no tip occurs twice.
TEST(LoadingTips, HoldTheBuiltInListOnceEach) {
  const auto& tips = loading_tips();
  EXPECT_EQ(tips.size(), 36u);
  EXPECT_EQ(std::set<std::string>(tips.begin(), tips.end()).size(), tips.size());
  // The comparison is of whole strings, so a tip counts as present only if every byte agrees, the
  // full-width colon included.
  for (const char* given : {"Tip：欢迎来到 Tarvo！", "了来过倒被 pit 条这：piT", "Tip：Tip：Tip：Tip：Tip：",
                            "Tip：不开引导式，亲人两行泪"})
    EXPECT_NE(std::find(tips.begin(), tips.end(), given), tips.end()) << given;
  for (const auto& tip : tips) EXPECT_FALSE(tip.empty());
}

TEST(CharterMarkup, ReferencesShowAsTheirName) {
  struct Case {
    const char* in;
    const char* out;
  };
  // A reference is "[!:", digits, a colon, a name and "]", and the name alone replaces it. The
  // name may be empty: "x [!:9:] y" keeps both spaces around the gap. Brackets outside a reference
  // stay, so "[[!:5:Q]]" loses the inner pair and gives "[Q]". Text that breaks the pattern comes
  // back unchanged.
  const Case cases[] = {
      {"[!:123:Rain] & Sky", "Rain & Sky"}, {"[!:1:A][!:22:B]", "AB"}, {"x [!:9:] y", "x  y"},
      {"[!:12:a:b]", "[!:12:a:b]"},  // a colon inside the name: not a reference
      {"[!::Rain]", "[!::Rain]"},    // no number
      {"[!:12:Rain", "[!:12:Rain"},  // unclosed
      {"[!:1x:Rain]", "[!:1x:Rain]"},       {"[[!:5:Q]]", "[Q]"},      {"plain", "plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(strip_charter_markup(c.in), c.out) << c.in;
}

// Packed RGB of `n` pixels of one colour followed by `m` of another.
std::vector<std::uint8_t> two_colours(std::size_t n, std::array<std::uint8_t, 3> a, std::size_t m,
                                      std::array<std::uint8_t, 3> b) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < n; ++i) out.insert(out.end(), a.begin(), a.end());
  for (std::size_t i = 0; i < m; ++i) out.insert(out.end(), b.begin(), b.end());
  return out;
}

TEST(MedianCut, PutsTheCommonestColourFirst) {
  // 700 pixels against 300 fix the expected order. Each half is a single flat colour, so the
  // palette entries can be compared byte for byte, without a tolerance.
  const auto rgb = two_colours(700, {200, 30, 30}, 300, {10, 10, 240});
  const auto palette = median_cut_palette(rgb, 2, 10);
  ASSERT_EQ(palette.size(), 2u);
  EXPECT_EQ(palette[0], (std::array<std::uint8_t, 3>{200, 30, 30}));
  EXPECT_EQ(palette[1], (std::array<std::uint8_t, 3>{10, 10, 240}));
  // One colour cannot be split; no pixels give no colour at all.
  EXPECT_EQ(median_cut_palette(two_colours(50, {1, 2, 3}, 0, {}), 2, 10).size(), 1u);
  // An empty palette is a valid answer, so a caller has to check the size before reading entry 0.
  EXPECT_TRUE(median_cut_palette({}, 2, 10).empty());
}

TEST(Blur, SpreadsABrightLineAndKeepsFlatAreas) {
  const std::size_t w = 201, h = 5;
  std::vector<std::uint8_t> rgb(w * h * 3, 0);
  // The line runs through all five rows, so mixing rows changes nothing in the middle and the
  // checks see the horizontal spread alone. For y = 2 the red byte is at (2 * 201 + 100) * 3 =
  // 1506.
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t c = 0; c < 3; ++c) rgb[(y * w + 100) * 3 + c] = 255;
  blur_rgb(rgb, w, h, 50);
  auto at = [&](std::size_t x) { return rgb[(2 * w + x) * 3]; };
  // Shared evenly over 101 pixels, 255 would leave about 2.5 each. The bound of 20 leaves room for
  // a peak in the middle, and the check for more than 0 shows that rounding has not swallowed the
  // line.
  EXPECT_LT(at(100), 20);  // the line is spread over about a hundred pixels
  EXPECT_GT(at(100), 0);
  EXPECT_GT(at(130), 0);
  EXPECT_GE(at(100), at(130));  // falling off from the centre
  EXPECT_EQ(at(0), 0);          // beyond three boxes' reach
  // A flat picture must come back exactly: rounding may not drift from pass to pass, and the rim
  // may not darken as it would if pixels beyond the border counted as black.
  std::vector<std::uint8_t> flat(64 * 64 * 3, 77);
  blur_rgb(flat, 64, 64, 50);
  EXPECT_TRUE(std::all_of(flat.begin(), flat.end(), [](std::uint8_t v) { return v == 77; }));
}

// Shared out in bands of rows and of columns, the blur gives the bytes of one band.
TEST(BoxBlur, BandsGiveTheBytesOfOne) {
  // Neither side divides evenly by 2, 3 or 8 (97 = 12 * 8 + 1, 61 = 7 * 8 + 5), so the bands come
  // out uneven and the leftover rows and columns are covered too.
  const std::size_t w = 97, h = 61;
  std::vector<std::uint8_t> noise(w * h * 3);
  // A fixed seed gives the same noise on every run. The unsigned arithmetic wraps by definition,
  // and the top byte is used because the low bits of such a generator repeat after a short period.
  std::uint32_t seed = 12345;
  for (std::uint8_t& v : noise) {
    seed = seed * 1103515245u + 12345u;
    v = static_cast<std::uint8_t>(seed >> 24);
  }
  // With eight workers a band of the 61 rows is about 7 or 8 rows high. The small radius stays
  // below that, while the large one needs pixels from far outside a worker's own band.
  for (std::size_t radius : {3u, 50u}) {
    std::vector<std::uint8_t> one = noise;
    blur_rgb(one, w, h, radius, 1);
    // If the blur left the picture alone, all the comparisons below would pass without proving
    // anything.
    ASSERT_NE(one, noise);
    for (std::size_t workers : {2u, 3u, 8u}) {
      std::vector<std::uint8_t> banded = noise;
      blur_rgb(banded, w, h, radius, workers);
      EXPECT_EQ(banded, one) << "radius " << radius << ", " << workers << " workers";
    }
  }
}

TEST(PrepareIllustration, TakesTheColourAndBlursAPicture) {
  struct Case {
    framework::Color fill;
    bool light;
  };
  // The greys 0.75 and 0.7, about 191 and 178 as bytes, lie on either side of the point where a
  // colour stops counting as light.
  for (const Case& c : {Case{framework::WHITE, true}, Case{framework::Color{0.1f, 0.1f, 0.2f, 1}, false},
                        Case{framework::Color{0.75f, 0.75f, 0.75f, 1}, true},
                        Case{framework::Color{0.7f, 0.7f, 0.7f, 1}, false}}) {
    // The fill is encoded as a PNG first, so the call has to decode it as it would a chart's
    // picture.
    auto prepared = prepare_illustration(drawtest::png(framework::Image::gen_image_color(40, 30, c.fill)));
    ASSERT_TRUE(prepared) << prepared.error().display();
    EXPECT_EQ(is_light_color(prepared->color), c.light) << c.fill.r;
    // A channel is stored in one byte, which can move it by up to one step: 0.1 is 25.5 of 255 and
    // comes back as 25 or 26.
    EXPECT_NEAR(prepared->color[0], c.fill.r, 1.0 / 255);
    EXPECT_EQ(prepared->blurred.width, 40);
    // Byte 3 is the alpha of the first pixel: the blurred picture has four channels and is opaque.
    EXPECT_EQ(prepared->blurred.bytes[3], 255);
  }
  auto bad = prepare_illustration(drawtest::bytes_of("not a picture"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "Failed to decode image");
}

// A play scene that does nothing; the hand-over only has to carry it.
class StandIn final : public Scene {
 public:
  support::Result<void> enter(TimeManager&, std::optional<framework::RenderTarget>) override { return {}; }
  support::Result<void> update(TimeManager&) override { return {}; }
  support::Result<void> render(TimeManager&, ui::Ui&) override { return {}; }
  NextScene next_scene(TimeManager&) override { return play::scene::next::None{}; }
};

// Shared by a test and the build task it steers. The task keeps a bare pointer, so the Build must
// outlive it.
struct Build {
  bool ready = false;
  bool fail = false;
  std::optional<ChartInfo> seen;
};

// Looks at ready once per frame and suspends in between. The outcome is read after ready is seen,
// so a test that wants a failure must set fail no later than ready.
PlaySceneTask build_when_ready(Build* build) {
  while (!build->ready) co_await support::next_frame();
  if (build->fail) co_return support::fail("chart.json: bad chart");
  co_return std::make_unique<StandIn>();
}

class LoadingSceneTest : public uitest::UiTest {
 protected:
  // The flag is global, so it is put back here, even when a test stopped early at a failed
  // assertion, or later tests would run with the short timings.
  void TearDown() override {
    ui::REDUCED_MOTION = false;
    UiTest::TearDown();
  }

  // The scene gets its own file system object over the shared files, so a test can add pictures
  // before this call and look at the recorded reads afterwards.
  std::unique_ptr<LoadingScene> make(ChartInfo info) {
    auto fs = std::make_unique<drawtest::MemoryFs>(files);
    return drawtest::run_frames(LoadingScene::create({.info = std::move(info), .fs = std::move(fs)},
                                                     [this](PlayRequest seen, SharedTexture, SharedTexture) {
                                                       // The description is kept at the moment the build
                                                       // starts, which shows what the play scene would be
                                                       // given.
                                                       build.seen = std::move(seen.info);
                                                       return build_when_ready(&build);
                                                     }));
  }

  // Runs frames at 1/100 s until the scene hands something over; the clock time then.
  std::pair<double, NextScene> run_until_handed_over(LoadingScene& scene) {
    // A thousand frames are 10 s, well beyond the longest expected wait of 2.8 s, so a scene that
    // never hands over fails the test instead of hanging it.
    for (int i = 0; i < 1000; ++i) {
      now += 0.01;
      EXPECT_TRUE(scene.update(clock));
      // The value owns the new scene and is handed out once, so it is kept and moved to the caller
      // rather than asked for again.
      NextScene n = scene.next_scene(clock);
      if (!std::holds_alternative<play::scene::next::None>(n)) return {clock.now(), std::move(n)};
    }
    ADD_FAILURE() << "no hand-over";
    return {0, play::scene::next::None{}};
  }

  // The guard is made from the runtime and must follow it: members are destroyed in reverse order,
  // so the runtime is left before it goes away.
  support::Runtime runtime;
  support::Runtime::EnterGuard guard = runtime.enter();
  std::shared_ptr<drawtest::MemoryFs::Shared> files = std::make_shared<drawtest::MemoryFs::Shared>();
  Build build;
  double now = 0;
  TimeManager clock = TimeManager::manual([this] { return now; });
};

TEST_F(LoadingSceneTest, ReplacesItselfWithThePlaySceneAfterTheSlide) {
  struct Case {
    bool reduced;
    double delay;
  };
  for (const Case& c : {Case{false, 2.8}, Case{true, 1.0}}) {
    ui::REDUCED_MOTION = c.reduced;
    // Clears ready from the previous round. Otherwise the second scene would find its build
    // finished and the waiting frames below would test nothing.
    build = {};
    now = 0;
    files->files["bg.png"] = drawtest::png(framework::Image::gen_image_color(8, 8, framework::WHITE));
    ChartInfo info;
    info.illustration = "bg.png";
    info.charter = "[!:123:Rain] & Sky";
    auto scene = make(info);
    ASSERT_TRUE(scene->enter(clock, std::nullopt));
    EXPECT_EQ(scene->charter(), "Rain & Sky");
    EXPECT_TRUE(scene->light());  // black texts over a white card

    // Still building: polled every frame, nothing handed over.
    for (int i = 0; i < 30; ++i) {
      now += 0.01;
      ASSERT_TRUE(scene->update(clock));
      EXPECT_TRUE(std::holds_alternative<play::scene::next::None>(scene->next_scene(clock)));
    }
    build.ready = true;
    // The helper advances the clock by 0.01 before its first update, and that update is the first
    // that can see the finished build. After 30 frames this is 0.31, so the hand-over is due near
    // 3.11, or 1.31 with reduced motion. The tolerance is one and a half frames.
    const double done_at = clock.now() + 0.01;
    auto [t, n] = run_until_handed_over(*scene);
    EXPECT_NEAR(t - done_at, c.delay, 0.015) << "reduced motion " << c.reduced;
    auto* replace = std::get_if<play::scene::next::Replace>(&n);
    ASSERT_NE(replace, nullptr);
    EXPECT_NE(dynamic_cast<StandIn*>(replace->scene.get()), nullptr);
    // The play scene received the description with its tip filled in.
    ASSERT_TRUE(build.seen && build.seen->tip);
    // The description was made without a tip, so the scene has to pick one from the built-in list.
    const auto& tips = loading_tips();
    EXPECT_NE(std::find(tips.begin(), tips.end(), *build.seen->tip), tips.end());
    // The screen draws while sliding without touching anything it should not.
    auto ui = make_ui();
    EXPECT_TRUE(scene->render(clock, ui));
  }
}

TEST_F(LoadingSceneTest, HandsAFailedBuildDownOnTheNextFrame) {
  ChartInfo info;
  info.tip = "Tip：given";
  auto scene = make(info);  // no illustration file: the default stands in
  ASSERT_TRUE(scene->enter(clock, std::nullopt));
  EXPECT_TRUE(scene->light());
  EXPECT_EQ(scene->info().tip, "Tip：given");
  // Both are set before the next update, so that single frame sees the build end in failure. No
  // slide is waited for.
  build.ready = build.fail = true;
  now += 0.016;
  ASSERT_TRUE(scene->update(clock));
  NextScene n = scene->next_scene(clock);
  auto* pop = std::get_if<play::scene::next::PopWithResult>(&n);
  ASSERT_NE(pop, nullptr);
  // The pointer form of any_cast gives null for another type instead of throwing, so a wrong
  // payload fails the next line.
  const auto* error = std::any_cast<support::Error>(&pop->value);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->message(), "chart.json: bad chart");
  // The result is given once. Were it repeated, the scene stack could pop a second time.
  EXPECT_TRUE(std::holds_alternative<play::scene::next::None>(scene->next_scene(clock)));
}

TEST_F(LoadingSceneTest, LoadsTheIllustrationThroughTheChartFiles) {
  framework::Image dark = framework::Image::gen_image_color(16, 16, framework::Color{0.1f, 0.1f, 0.1f, 1});
  files->files["ill.png"] = drawtest::png(dark);
  drawtest::MemoryFs fs(files);
  auto loaded = drawtest::run_frames(load_illustration(fs, "ill.png"));
  ASSERT_TRUE(loaded) << loaded.error().display();
  EXPECT_FALSE(is_light_color(loaded->color));
  EXPECT_EQ(loaded->illustration.width(), 16);
  EXPECT_EQ(loaded->background.height(), 16);
  EXPECT_EQ(files->reads.back(), "ill.png");

  // A downloaded chart's name cannot reach beside the chart's folder.
  support::testing::TempDir dir;
  // The picture really exists one level above the opened folder, so the refusal must come from the
  // path check and not from a missing file.
  std::filesystem::create_directory(dir.path() / "chart");
  const auto outside = drawtest::png(dark);
  support::testing::write_file(dir.path() / "secret.png", std::string(outside.begin(), outside.end()));
  auto folder = engine::fs::DirFileSystem::open(dir.path() / "chart");
  ASSERT_TRUE(folder);
  auto escaped = drawtest::run_frames(load_illustration(*folder, "../secret.png"));
  ASSERT_FALSE(escaped);
  EXPECT_NE(escaped.error().display().find("path traversal"), std::string::npos) << escaped.error().display();

  auto missing = drawtest::run_frames(load_illustration(fs, "none.png"));
  ASSERT_FALSE(missing);
  // The error kind survives the loader, so a caller can tell an absent picture from one that does
  // not decode.
  EXPECT_EQ(missing.error().kind(), support::ErrorKind::NotFound);
}

}  // namespace
