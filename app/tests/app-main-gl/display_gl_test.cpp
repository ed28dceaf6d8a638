// The built game's start on X displays that are hard to reach: a server that resets when
// its last client leaves, and a display nobody serves.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "program_run.h"
#include "resetting_display.h"
#include "support/testing/eventually.h"
#include "x_screen.h"

namespace {

using appmaingl::ProgramRun;
constexpr std::chrono::milliseconds kLimit = support::testing::kHangLimit;

// The start opens the display once: a check that closed its connection before the window
// opened another would meet the reset and be refused. The window's connection stays open,
// so the later connections of the program (the polled keyboard, the screen saver, the
// display list) find the server up.
TEST(DisplayAtStart, AServerThatResetsBetweenClientsShowsTheHomePageAndClosesCleanly) {
  const auto upstream = appmaingl::LocalDisplay::from_environment();
  if (!upstream) GTEST_SKIP() << "not under a local X display";
  ProgramRun run;
  appmaingl::ResettingDisplay display(*upstream, run.dir.path());
  ASSERT_EQ(display.failure(), "");
  ASSERT_NO_FATAL_FAILURE(run.start(TARVO_EXE, display.environment()));
  ASSERT_TRUE(run.wait_for_line("home page shown", kLimit))
      << "no \"home page shown\" line; " << display.refused() << " connection(s) to "
      << display.display_name() << " refused; standard error:\n"
      << run.stderr_text();
  EXPECT_EQ(display.refused(), 0) << "a connection was opened after the start's last one had closed";

  Display* x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  std::optional<Window> window;
  // The game's own window: other tests may show theirs on the same server meanwhile.
  ASSERT_TRUE(support::testing::eventually([&] {
    window = appmaingl::find_by_class(x, DefaultRootWindow(x), "RAVIVARURA",
                                      [&](Window w) { return display.made_here(w); });
    return window.has_value();
  })) << "no window of class RAVIVARURA made through "
      << display.display_name();
  appmaingl::close_window(x, *window);
  XCloseDisplay(x);
  const auto code = run.wait_exit(kLimit);
  const std::string errors = run.stderr_text();
  ASSERT_TRUE(code) << "the program did not end after WM_DELETE_WINDOW; standard error:\n" << errors;
  EXPECT_EQ(*code, 0) << errors;
  for (const char* bad : {"panicked at", "run.cpp", "cannot open the X display"})
    EXPECT_EQ(errors.find(bad), std::string::npos) << "\"" << bad << "\" in standard error:\n" << errors;
}

// Without a display to open, the player reads one line that says what is missing, with no
// source path, and the status is 1.
TEST(DisplayAtStart, ADisplayNobodyServesEndsTheStartWithOneLineAndStatus1) {
  appmaingl::FreeDisplay nobody;
  ASSERT_GE(nobody.number(), 0) << "no free display number";
  ProgramRun run;
  ASSERT_NO_FATAL_FAILURE(run.start(TARVO_EXE, {fmt::format("DISPLAY=:{}", nobody.number())}));
  const auto code = run.wait_exit(kLimit);
  const std::string errors = run.stderr_text();
  ASSERT_TRUE(code) << "the program did not end by itself; standard error:\n" << errors;
  EXPECT_EQ(*code, 1);
  EXPECT_EQ(errors, fmt::format("tarvo: cannot open the X display \":{}\": is a desktop session running?\n",
                                nobody.number()));
}

}  // namespace
