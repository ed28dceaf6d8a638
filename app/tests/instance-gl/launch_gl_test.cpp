#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "app/start.h"
#include "framework/context.h"
#include "platform/testing/x_server.h"
#include "support/frame_task.h"
#include "support/panic.h"
#include "support/testing.h"
#include "support/testing/temp_dir.h"

namespace {

int frames = 0;
float width = 0;
float height = 0;
std::uint32_t dpi = 0;

support::FrameTask<void> three_frames() {
  width = framework::screen_width();
  height = framework::screen_height();
  // The test server gives no Xft.dpi: the window reports 96, which is kept.
  dpi = tarvo::start::kept_dpi(tarvo::start::kStartDpi, framework::screen_dpi());
  for (frames = 1; frames < 3; ++frames) co_await support::next_frame();
}

}  // namespace

TEST(LaunchWindow, OpensTheGameWindowAndLeavesTheStartFolderAlone) {
  platform::testing::XServerHold keeper;
  support::testing::TempDir start;
  support::testing::TempDir local;
  ::setenv("LOCALAPPDATA", local.path().c_str(), 1);
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(start.path());
  bool after = false;
  auto shown = tarvo::start::launch_window(
      [](int&) { return three_frames(); },
      {.after_window = [&] { after = true; }, .hidden = true, .icon = std::nullopt});
  std::filesystem::current_path(previous);
  ASSERT_TRUE(shown) << shown.error().message();
  EXPECT_EQ(*shown, 0) << "a routine that sets no status ends with 0";
  EXPECT_EQ(frames, 3);
  EXPECT_FLOAT_EQ(width, 973);
  EXPECT_FLOAT_EQ(height, 608);
  EXPECT_TRUE(after);
  EXPECT_EQ(dpi, 96u);
  EXPECT_FALSE(std::filesystem::exists(start.path() / "data"));
  EXPECT_TRUE(std::filesystem::exists(local.path() / "Tarvo" / "data"));
}

// The window's status is the routine's; a fault that leaves the routine is a failed run,
// reported by the hooks on its way out, and the hook after the window still runs. The data
// root is chosen once per process, so each launch is a test of its own.
void expect_status(tarvo::start::MainRoutine routine, int status) {
  platform::testing::XServerHold keeper;
  support::testing::TempDir local;
  ::setenv("LOCALAPPDATA", local.path().c_str(), 1);
  const auto previous = std::filesystem::current_path();
  support::testing::QuietPanics quiet;
  bool after = false;
  auto shown = tarvo::start::launch_window(
      std::move(routine), {.after_window = [&] { after = true; }, .hidden = true, .icon = std::nullopt});
  std::filesystem::current_path(previous);
  framework::reset_global_context_for_tests();
  ASSERT_TRUE(shown) << shown.error().message();
  EXPECT_EQ(*shown, status);
  EXPECT_TRUE(after);
}

TEST(LaunchWindow, ReturnsTheStatusTheRoutineLeft) {
  expect_status(
      [](int& status) -> support::FrameTask<void> {
        status = 1;
        co_await support::next_frame();
      },
      1);
}

TEST(LaunchWindow, ReturnsStatus1AfterAFaultLeftTheRoutine) {
  expect_status(
      [](int&) -> support::FrameTask<void> {
        co_await support::next_frame();
        support::panic("the routine gave up");
      },
      1);
}
