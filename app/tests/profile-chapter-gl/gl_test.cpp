// Pixels on a real window: a profile over a solid background (the background outside the
// panel, an admin's purple name), the chapter scene's difficulty switch before and after
// a tap, and a collections card halfway through its growth.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "service/client/cache.h"
#include "service/data/data.h"
#include "app/page/coll.h"
#include "app/scene/chapter.h"
#include "app/scene/profile.h"
#include "app/kit/slots.h"
#include "service/testing/fake_service.h"
#include "app/testing/gl_window.h"
#include "service/testing/service_scope.h"
#include "../profile-chapter/fixture.h"
#include "framework/context.h"
#include "framework/image.h"
#include "framework/testing/pixels.h"
#include "l10n/global.h"
#include "platform/testing/x_server.h"
#include "support/frame_task.h"
#include "support/runtime.h"
#include "support/testing/temp_dir.h"
#include "ui/testing/fonts.h"
#include "ui/testing/ui_audio.h"
#include "ui/ui.h"

namespace {

using framework::testing::near_rgb;
using framework::testing::Pixel;
using framework::testing::rgb_text;

// Nothing here reads the pointer. Initialising it does the registering, before any test body runs.
const auto* const kNullUiAudio = ui::testing::register_null_ui_audio();

constexpr int kWidth = 1280, kHeight = 720;
// UI coordinates run from -1 to 1 across and from -kAspect to kAspect (0.5625) down.
constexpr float kAspect = static_cast<float>(kHeight) / kWidth;
constexpr framework::Color kBackground{0.2f, 0.6f, 0.4f, 1};
constexpr framework::Color kPicture{0.9f, 0.5f, 0.1f, 1};
constexpr Pixel kPurple{0x67, 0x3A, 0xB7, 255};
constexpr const char* kEdgePicture = "edge.jpg";

// x -0.8 gives 0.1 * 1280 = column 128, and y 0 gives row 360. The right and bottom edges map to
// 1280 and 720, one past the last pixel, so points to be read must lie inside them.
int px_of(float x) { return static_cast<int>((x + 1) / 2 * kWidth); }
int py_of(float y) { return static_cast<int>((y / kAspect + 1) / 2 * kHeight); }
Pixel at(float x, float y) { return framework::testing::window_pixel(px_of(x), py_of(y), kHeight); }
// The scale stands for a black cover: under black at alpha a, each channel keeps 1 - a of its
// value.
Pixel rgb(framework::Color c, float scale = 1) {
  const auto ch = [&](float v) { return static_cast<int>(std::lround(v * scale * 255)); };
  return {ch(c.r), ch(c.g), ch(c.b), 255};
}
engine::SharedTexture solid(framework::Color c) {
  return engine::SharedTexture::from_image(framework::Image::gen_image_color(4, 4, c));
}

// Whether any pixel of the UI rect's inside has the colour (±3).
bool any_pixel_near(const std::array<framework::Vec2, 4>& quad, Pixel want) {
  // Corners 0 and 2 are taken as top-left and bottom-right, so the quad must be upright. The
  // border pixels are left out.
  for (int y = py_of(quad[0].y) + 1; y < py_of(quad[2].y) - 1; ++y)
    for (int x = px_of(quad[0].x) + 1; x < px_of(quad[2].x) - 1; ++x)
      if (near_rgb(framework::testing::window_pixel(x, y, kHeight), want, 3)) return true;
  return false;
}

struct ProfileReadings {
  bool loaded = false;
  Pixel left{}, right{};
  bool purple = false;
};

// The coroutine only fills this in and the test checks it after the window has closed: gtest's
// ASSERT macros use a plain return, which a coroutine can't contain.
struct Readings {
  ProfileReadings admin, plain;
  Pixel switch_first{}, switch_later{};
  Pixel card_inside_left{}, card_outside_left{}, card_inside_top{}, card_outside_bottom{};
  bool edge_loaded = false;
  Pixel edge_left{}, edge_right{};
  std::vector<std::string> errors;
};

// Failures are collected and the run goes on, so a failing scene still reaches the cleanup at the
// end of show.
void check(std::vector<std::string>& errors, const support::Result<void>& r) {
  if (!r) errors.push_back(r.error().one_line());
}

support::FrameTask<void> show_profile(ui::TextPainter& painter, std::int32_t id, ProfileReadings* out,
                                      std::vector<std::string>* errors) {
  double now = 10;
  // The clock reads `now` by reference, so adding to it moves the scene on, independent of real
  // time.
  engine::TimeManager clock = engine::TimeManager::manual([&now] { return now; });
  tarvo::scene::ProfileScene scene(id, nullptr,
                                   {solid(kPicture), solid(kPicture), solid(kPicture), solid(kPicture),
                                    solid(kPicture), solid(kPicture), solid(kPicture), solid(kPicture)});
  check(*errors, scene.enter(clock, std::nullopt));
  // Runs until the user is there, the fade is over and no user job is left, for at most 600 frames
  // or 10 s of scene time. If it gives up, `loaded` may stay false and the test says so, instead
  // of hanging.
  for (int i = 0; i < 600 && (!scene.jobs.user || scene.fading() || scene.jobs.user_job); ++i) {
    now += 1.0 / 60;
    check(*errors, scene.update(clock));
    ui::Ui ui(painter);
    check(*errors, scene.render(clock, ui));
    framework::get_internal_gl().flush();
    co_await support::next_frame();
    // The scene clock is simulated but the request takes real time, so the loop has to give it
    // some.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  out->loaded = scene.jobs.user != nullptr;
  {
    // Drawn once more and read before next_frame, because the contents of a window's back buffer
    // are undefined after a swap.
    ui::Ui ui(painter);
    check(*errors, scene.render(clock, ui));
    framework::get_internal_gl().flush();
  }
  out->left = at(-0.8f, 0);
  out->right = at(0.8f, 0.2f);
  // The quad is optional, so it is tested before it is dereferenced.
  out->purple = scene.name_button.quad && any_pixel_near(*scene.name_button.quad, kPurple);
  co_await support::next_frame();
}

support::FrameTask<void> show(Readings* out) {
  ui::TextPainter painter =
      support::must(ui::TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt), "font");
  // This has to come before the profile scenes are drawn: their corner readings are compared with
  // this colour.
  tarvo::scene::set_background_texture(solid(kBackground));
  co_await show_profile(painter, 7, &out->admin, &out->errors);
  co_await show_profile(painter, 8, &out->plain, &out->errors);

  // The difficulty switch: orange at first, red 0.4 s after a tap.
  {
    double now = 0;
    engine::TimeManager clock = engine::TimeManager::manual([&now] { return now; });
    tarvo::scene::ChapterScene chapter("c9", {}, nullptr, {}, solid(kBackground), nullptr);
    check(out->errors, chapter.enter(clock, std::nullopt));
    const auto draw = [&] {
      ui::Ui ui(painter);
      check(out->errors, chapter.render(clock, ui));
      framework::get_internal_gl().flush();
    };
    now = 1;
    draw();
    out->switch_first = at(-0.82f, 0.31f);
    co_await support::next_frame();
    const framework::Vec2 p{-0.71f, 0.35f};
    // Both phases carry the same touch id and happen at clock 1, which makes them one tap in
    // place.
    for (auto phase : {framework::TouchPhase::Started, framework::TouchPhase::Ended}) {
      auto touched = chapter.touch(clock, framework::Touch{1, phase, p, 0});
      if (!touched) out->errors.push_back(touched.error().one_line());
    }
    // 0.41 s after the tap, just over the 0.4 s the change of colour is given.
    now = 1.41;  // past the press animation too
    draw();
    out->switch_later = at(-0.82f, 0.31f);
    co_await support::next_frame();
  }

  // A card halfway through its growth, over a cleared screen.
  {
    tarvo::page::coll::CollectionsPage page(nullptr, {});
    page.transition = tarvo::page::coll::CardTransition{
        solid(kPicture), {-0.25f, -0.315f, 0.5f, 0.63f}, {-0.65f, -0.515f, 1.3f, 1.03f}, 5};
    // Black all around lets a picture that spills over its rect show up in the outside readings.
    framework::clear_background(framework::BLACK);
    const float rt = 5.05f;
    // The sample points come from the page's own frame for the same rt, so they follow the card if
    // its easing changes. Each lies 0.01 from an edge, 6.4 pixels, clear of any smoothing there.
    const auto frame = tarvo::page::coll::transition_frame(*page.transition, rt, kAspect);
    {
      ui::Ui ui(painter);
      page.render_card_transition(ui, rt);
      framework::get_internal_gl().flush();
    }
    const auto& r = frame.drawn;
    out->card_inside_left = at(r.x + 0.01f, 0);
    out->card_outside_left = at(r.x - 0.01f, 0);
    out->card_inside_top = at(0, r.y + 0.01f);
    out->card_outside_bottom = at(0, r.y + r.h + 0.01f);
    co_await support::next_frame();
  }

  // A chapter card's own picture, black left and white right, grown over the whole
  // screen: what shows is its blurred copy, grey on both sides of the edge.
  {
    // The directory is declared first and so removed last, after the page and the redirected asset
    // path that rely on it.
    support::testing::TempDir assets;
    pc_test::write_edge_picture(assets.path() / kEdgePicture);
    pc_test::AssetsAt assets_at(assets.path().string());
    tarvo::page::coll::CollectionsPage page(nullptr, {});
    tarvo::page::coll::CollectionCard& card = page.cards[0];
    card.illustration = tarvo::page::coll::asset_illustration(kEdgePicture, true);
    for (int i = 0; i < 600 && !card.illustration.loaded(); ++i) {
      // The load finishes in the background, so settle is called each round until the illustration
      // reports it, for at most 600 rounds.
      card.illustration.settle(static_cast<float>(i));
      co_await support::next_frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    out->edge_loaded = card.illustration.loaded();
    // Growth starts at 5 and takes 0.5 s, so the frame at 6 shows the card at full size.
    page.transition = tarvo::page::coll::CardTransition{
        card.illustration.blurred_texture, {-0.25f, -0.315f, 0.5f, 0.63f}, {-0.65f, -0.515f, 1.3f, 1.03f}, 5};
    framework::clear_background(framework::BLACK);
    {
      ui::Ui ui(painter);
      page.render_card_transition(ui, 6);
      framework::get_internal_gl().flush();
    }
    out->edge_left = at(-0.1f, 0);
    out->edge_right = at(0.1f, 0);
    co_await support::next_frame();
  }
  // The slots outlive this coroutine; they are emptied while the window is still open, so that no
  // texture outlasts its GL context.
  tarvo::scene::clear_texture_slots();
}

TEST(ProfileChapterGl, ProfileSwitchAndCardReadBack) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  platform::testing::XServerHold keeper;
  l10n::set_preferred_locale(l10n::LanguageIdentifier::parse("en-US"));
  tarvo::testing::FakeService api;
  // Both users have the same name and differ only in the badge, so purple found for one and not
  // the other can only come from that.
  api.route("GET", "/tarvo-api/user/7",
            pc_test::closing(200, R"({"id":7,"name":"MMMM HHHH","badges":["admin"]})"));
  api.route("GET", "/tarvo-api/user/8", pc_test::closing(200, R"({"id":8,"name":"MMMM HHHH"})"));
  api.route("GET", "/tarvo-api/record", pc_test::closing(200, "[]"));
  // Declared after the fake service, so the scope that points at it is torn down first.
  tarvo::testing::ServiceScope scope(api.service_config());
  {
    // The inner block drops the data guard before the window runs, as the scenes need the data
    // too. Reduced motion is off so that the fades take their normal time.
    auto data = tarvo::data::get_data_mut();
    data->me.reset();
    data->prefer_reduced_motion = false;
  }
  support::Runtime runtime;
  auto guard = runtime.enter();
  window::Conf conf;
  conf.title = "profile chapter test";
  conf.width = kWidth;
  conf.height = kHeight;
  conf.hidden = true;
  Readings got;
  // The call returns when the coroutine has finished, so `got` can live on this stack frame while
  // show writes to it.
  framework::run_main_window(conf, show(&got));
  ui::forget_materials_for_tests();
  // Another test in this program opens its own window and must not find the context or materials
  // of this one.
  framework::reset_global_context_for_tests();
  // Cached users would otherwise answer a later request for the same ids.
  for (int id : {7, 8}) tarvo::client::clear_cache<tarvo::client::User>(id);

  // gtest evaluates the streamed message only on failure, so front() is never called on an empty
  // list.
  EXPECT_TRUE(got.errors.empty()) << got.errors.front();
  ASSERT_TRUE(got.admin.loaded);
  ASSERT_TRUE(got.plain.loaded);
  for (const Pixel& p : {got.admin.left, got.admin.right, got.plain.left})
    EXPECT_TRUE(near_rgb(p, rgb(kBackground), 2)) << rgb_text(p);
  EXPECT_TRUE(got.admin.purple) << "the admin's name is purple";
  EXPECT_FALSE(got.plain.purple) << "a plain user's name is not";

  EXPECT_TRUE(near_rgb(got.switch_first, {249, 115, 22, 255}, 3)) << rgb_text(got.switch_first);
  EXPECT_TRUE(near_rgb(got.switch_later, {220, 38, 38, 255}, 3)) << rgb_text(got.switch_later);

  // At 0.05 s of 0.5 the card's picture (under black at 0.2 + 0.1 c) fills its drawn rect
  // and nothing beyond it.
  const float c = 1 - std::pow(0.9f, 3.0f);
  // A tenth of the time has passed, so c = 1 - 0.9^3 = 0.271, the cover is 0.2271 and 0.7729 of
  // the picture remains: red is 0.9 * 0.7729 * 255, about 177.
  const Pixel inside = rgb(kPicture, 1 - (0.2f + 0.1f * c));
  for (const Pixel& p : {got.card_inside_left, got.card_inside_top})
    EXPECT_TRUE(near_rgb(p, inside, 3)) << rgb_text(p) << " want " << rgb_text(inside);
  for (const Pixel& p : {got.card_outside_left, got.card_outside_bottom})
    EXPECT_TRUE(near_rgb(p, {0, 0, 0, 255}, 2)) << rgb_text(p);

  // The picture shown is about 3.6 of its pixels either side of the edge, under black at
  // 0.3: the sharp picture would read 0 and 178 there, its blurred copy mid-grey on both.
  ASSERT_TRUE(got.edge_loaded);
  for (const Pixel& p : {got.edge_left, got.edge_right}) {
    EXPECT_GT(p[0], 40) << rgb_text(p);
    EXPECT_LT(p[0], 150) << rgb_text(p);
  }
  // The black half is on the left, so that side may be as bright as the right one but not
  // brighter.
  EXPECT_LE(got.edge_left[0], got.edge_right[0]);
}

// The row's outer cards, cut by the window's left or right edge, show their pictures over
// the whole visible part (under black at 0.2), not a black strip where the drifting
// picture stopped short of the card.
TEST(CollectionsGl, ACardCutByTheWindowsEdgeShowsItsPicture) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  platform::testing::XServerHold keeper;
  // Set explicitly, because the flag is global and the pictures drift only with motion on.
  ui::REDUCED_MOTION = false;
  support::Runtime runtime;  // the page starts its picture loads
  auto entered = runtime.enter();
  struct Case {
    const char* name;
    float offset;
    std::vector<float> xs;  // inside the card's visible part
  };
  // The two offsets bring opposite ends of the row to the window's edges, and each set of points
  // runs to within 0.01 of that edge, where a short picture would first leave a gap.
  const std::vector<Case> cases{{"the last card at the right edge", 0, {0.88f, 0.92f, 0.96f, 0.99f}},
                                {"the first card at the left edge", 1.12f, {-0.99f, -0.96f, -0.92f, -0.88f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Pixel> seen;
    std::vector<std::string> errors;
    // Pixels and errors are carried out of the callback by reference and checked after the window
    // is done.
    tarvo::testing::in_gl_window([&] {
      auto painter =
          support::must(ui::TextPainter::create(uitest::read_font(uitest::kMainFont), std::nullopt), "font");
      tarvo::testing::GlTarget target(kWidth, kHeight, framework::BLACK);
      tarvo::page::coll::CollectionsPage page(nullptr, {});
      // Each card gets a ready-made solid picture, so the result doesn't depend on loading, and
      // any other colour at a sample point is a gap.
      for (auto& card : page.cards)
        card.illustration = tarvo::page::Illustration::from_texture(solid(kPicture));
      page.card_list.x_scroller.offset = c.offset;
      tarvo::page::SharedState state;
      state.t = state.rt = 10;
      // Settling at 10 starts the fade-in, and the later time set below lets it finish; drawn at
      // 10, the picture would not be opaque yet.
      for (auto& card : page.cards) card.illustration.settle(state.t);
      state.t = state.rt = 10.5f;  // past the 0.4 s fade-in
      {
        ui::Ui ui(painter, target.viewport());
        check(errors, page.render(ui, state));
      }
      const framework::Image img = target.pixels();
      for (float x : c.xs) seen.push_back(target.at_ui(img, x, 0));
    });
    EXPECT_TRUE(errors.empty()) << errors.front();
    // 0.8 is what black at 0.2 leaves: 184, 102 and 20 for the three channels.
    const Pixel want = rgb(kPicture, 0.8f);
    // This must stop the test on a mismatch, since the loop uses the same index for c.xs.
    ASSERT_EQ(seen.size(), c.xs.size());
    for (std::size_t i = 0; i < seen.size(); ++i)
      EXPECT_TRUE(near_rgb(seen[i], want, 3))
          << "x " << c.xs[i] << ": " << rgb_text(seen[i]) << " want " << rgb_text(want);
  }
}

}  // namespace
