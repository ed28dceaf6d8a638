#include <sys/wait.h>

#include <cstdlib>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "window/run.h"

namespace window {
namespace {

TEST(RunMainWindowDeathTest, WithoutADisplayStopsWithItsMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        unsetenv("DISPLAY");
        // As in the program, nothing catches the stop on the way out of main.
        []() noexcept {
          run_main_window(launch_conf(std::nullopt, Icon::builtin()),
                          [](GraphicsContext&) -> std::unique_ptr<EventHandler> { return nullptr; });
        }();
      },
      [](int status) { return !(WIFEXITED(status) && WEXITSTATUS(status) == 0); },
      "cannot open the X display \\(DISPLAY is not set\\): is a desktop session running\\?");
}

}  // namespace
}  // namespace window
