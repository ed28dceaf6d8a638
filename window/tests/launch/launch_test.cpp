/*
 * Checks how launch_conf merges saved display settings into the game's fixed window values, and
 * what a bare Conf holds without it. Missing or unusable settings must leave the game's values in
 * place, and an unusable size is also reported on standard error.
 */
#include <gtest/gtest.h>

#include "window/conf.h"

namespace window {
namespace {

// Each of the three images gets a different first byte, so a mix-up between the sizes would show
// in the comparison.
Icon test_icon() {
  Icon icon;
  icon.small[0] = 1;
  icon.medium[0] = 2;
  icon.big[0] = 3;
  return icon;
}

TEST(LaunchConf, StartsFromTheGameValues) {
  const Icon icon = test_icon();
  // Having no saved settings and having settings with nothing filled in must lead to the same
  // configuration.
  for (const auto& saved :
       {std::optional<SavedDisplaySettings>{}, std::optional<SavedDisplaySettings>{SavedDisplaySettings{}}}) {
    Conf c = launch_conf(saved, icon);
    EXPECT_EQ(c.title, "DAVERA");
    EXPECT_EQ(c.width, 973);
    EXPECT_EQ(c.height, 608);
    EXPECT_EQ(c.sample_count, 4);
    EXPECT_EQ(c.icon, icon);
    EXPECT_FALSE(c.fullscreen);
    EXPECT_FALSE(c.high_dpi);
    EXPECT_TRUE(c.resizable);
    EXPECT_FALSE(c.hidden);
    EXPECT_EQ(c.swap_interval, std::nullopt);
  }
}

TEST(LaunchConf, TakesTheSavedDisplaySettings) {
  struct Case {
    SavedDisplaySettings saved;
    std::int32_t width, height;
    std::optional<std::int32_t> swap_interval;
    bool fullscreen, high_dpi;
  };
  // Width and height count only as a pair, each from 1 to 16384; otherwise both fall back to
  // 973x608. The value 0x80000000 would turn negative as a signed 32-bit number. The last saved
  // field sets the swap interval: true gives 1, false gives 0, and an empty one leaves it unset.
  const Case cases[] = {
      {{1280, 720, true, true, true}, 1280, 720, 1, true, true},
      {{1280, std::nullopt, false, std::nullopt, false}, 973, 608, 0, false, false},  // one size
      {{std::nullopt, 720, false, false, std::nullopt}, 973, 608, std::nullopt, false, false},
      {{0, 720, false, std::nullopt, std::nullopt}, 973, 608, std::nullopt, false, false},
      {{16385, 720, false, std::nullopt, std::nullopt}, 973, 608, std::nullopt, false, false},
      {{0x80000000u, 0xFFFFFFFFu, false, std::nullopt, std::nullopt}, 973, 608, std::nullopt, false, false},
      {{16384, 1, false, std::nullopt, std::nullopt}, 16384, 1, std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    Conf conf = launch_conf(c.saved, Icon::builtin());
    EXPECT_EQ(conf.width, c.width);
    EXPECT_EQ(conf.height, c.height);
    EXPECT_EQ(conf.swap_interval, c.swap_interval);
    EXPECT_EQ(conf.fullscreen, c.fullscreen);
    EXPECT_EQ(conf.high_dpi, c.high_dpi);
    EXPECT_EQ(conf.sample_count, 4);
  }
}

TEST(LaunchConf, WarnsAboutAnUnusableSavedSize) {
  ::testing::internal::CaptureStderr();
  // The height of 600 would be usable by itself but is dropped along with the zero width.
  launch_conf(SavedDisplaySettings{0, 600, false, {}, {}}, Icon::builtin());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "saved display size 0x600 is out of range; using 973x608\n");
}

TEST(LaunchConf, ConfDefaultsAndIcon) {
  // These are the defaults of the struct, not of the game: 800x600 with 1 sample, against 973x608
  // with 4 from launch_conf.
  Conf c;
  EXPECT_EQ(c.width, 800);
  EXPECT_EQ(c.height, 600);
  EXPECT_EQ(c.sample_count, 1);
  ASSERT_TRUE(c.icon.has_value());
  EXPECT_EQ(c.icon->debug(), "Icon");
  // The built-in set is drawn: opaque in the middle, clear in the corners.
  EXPECT_EQ(c.icon->big[(32 * 64 + 32) * 4 + 3], 0xFF);
  EXPECT_EQ(c.icon->big[3], 0);
}

}  // namespace
}  // namespace window
