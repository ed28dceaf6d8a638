/*
 * Checks how build_display_list turns enumerated outputs into named entries with a size and a
 * whole-number refresh rate, and how the placeholder texture is made once and then shared. The
 * list tests fill a fake enumerator by hand and use no fixture. The texture tests run on the UI
 * fixture and count its recorded GL calls, so that a second creation would show even if the
 * returned ids agreed.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/testing/fakes.h"
#include "ui/testing/ui_fixture.h"
#include "ui/display.h"

namespace {

using namespace ui;

using FakeEnumerator = platform::testing::FakeDisplays;

TEST(DisplayList, NamesSizesAndBestRefreshAtTheCurrentSize) {
  FakeEnumerator e;
  e.list = {{1920, 1080, {{1920, 1080, 59.94}, {1280, 720, 144}, {1920, 1080, 60.02}, {1920, 1080, 29.97}}},
            {2560, 1440, {{2560, 1440, 143.856}, {2560, 1440, 120}}},
            {800, 600, {{1024, 768, 75}}}};
  // The refresh is the highest among modes of the output's own size, rounded: 59.94, 60.02 and
  // 29.97 give 60, while the 144 of the 1280x720 mode is passed over. 143.856 becomes 144, and an
  // output with no mode of its size gets 0.
  EXPECT_EQ(build_display_list(e), (std::vector<DisplayInfo>{{"DISPLAY1", 1920, 1080, 60, false},
                                                             {"DISPLAY2", 2560, 1440, 144, false},
                                                             {"DISPLAY3", 800, 600, 0, false}}));
}

TEST(DisplayList, AtMostTenDisplaysAndTheFirst301Modes) {
  FakeEnumerator e;
  DisplayOutput many{640, 480, {}};
  for (int i = 0; i < 301; ++i) many.modes.push_back({640, 480, 50});
  many.modes.push_back({640, 480, 240});  // mode 302: never looked at
  e.list.assign(12, many);
  const auto list = build_display_list(e);
  ASSERT_EQ(list.size(), 10u);
  EXPECT_EQ(list.back().name, "DISPLAY10");
  // Had mode 302 been read, this would be 240.
  EXPECT_EQ(list.back().refresh, 50u);
  FakeEnumerator none;
  EXPECT_TRUE(build_display_list(none).empty());
}

class Placeholder : public uitest::UiTest {};

TEST_F(Placeholder, IsOneBlackPixelSharedByEveryone) {
  const engine::SharedTexture a = ui::placeholder_texture();
  const engine::SharedTexture b = placeholder_texture();
  EXPECT_EQ(a.id(), b.id());
  EXPECT_EQ(a.width(), 1);
  EXPECT_EQ(a.height(), 1);
  EXPECT_EQ(gl.count("glTexImage2D"), 1u);
}

// A worker that asks first must not make it (it has no GL context); once the window thread
// made it, every thread shares that one texture.
TEST_F(Placeholder, IsMadeOnTheWindowThreadAndSharedWithWorkers) {
  const auto on_worker = [] {
    engine::SharedTexture got;
    // The join comes before the return, so got is fully written when it is copied out.
    std::thread([&] { got = ui::placeholder_texture(); }).join();
    return got;
  };
  EXPECT_EQ(on_worker().id(), 0u) << "asked first on a worker";
  EXPECT_EQ(gl.count("glGenTextures"), 0u);
  const engine::SharedTexture made = ui::placeholder_texture();
  EXPECT_NE(made.id(), 0u);
  EXPECT_EQ(on_worker().id(), made.id());
  EXPECT_EQ(gl.count("glTexImage2D"), 1u);
}

}  // namespace
