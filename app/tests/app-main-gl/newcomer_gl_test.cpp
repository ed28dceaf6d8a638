// A newcomer's first run of the built game: fresh folders, no sound device. The window
// opens on the home page, the data file and the day log appear, and closing the window
// ends the program cleanly.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "service/data/data.h"
#include "log/log.h"
#include "program_run.h"
#include "support/testing/eventually.h"
#include "x_screen.h"

namespace {

using namespace std::chrono_literals;
using appmaingl::close_window;
using appmaingl::find_by_class;
using appmaingl::ProgramRun;
using appmaingl::read_back;
using appmaingl::read_text;
using appmaingl::Shot;

TEST(Newcomer, FirstRunShowsTheHomePageKeepsItsDataAndClosesCleanly) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  const std::filesystem::path exe = TARVO_EXE;
  ASSERT_FALSE(std::filesystem::exists(exe.parent_path() / "data" / "data.json"))
      << "an old " << (exe.parent_path() / "data" / "data.json")
      << " lies beside the program: it would be used instead of a newcomer's fresh data folder."
         " Move it away to run this test.";

  ProgramRun run;
  ASSERT_NO_FATAL_FAILURE(run.start(exe.string()));
  // The limits only end a run that hangs: a busy machine may take many times the usual.
  constexpr std::chrono::milliseconds kLimit = support::testing::kHangLimit;
  ASSERT_TRUE(run.wait_for_line("home page shown", kLimit))
      << "no \"home page shown\" line; standard error:\n"
      << run.stderr_text();

  Display* x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  std::optional<Window> window;
  ASSERT_TRUE(support::testing::eventually([&] {
    window = find_by_class(x, DefaultRootWindow(x), "RAVIVARURA");
    return window.has_value();
  })) << "no window of class RAVIVARURA";

  // The picture once the page's entrance has drawn it: many shades, and the title in the
  // top bar, its box holding pixels clearly brighter than the band below it.
  const std::filesystem::path png =
      std::filesystem::path(TARVO_BINARY_DIR).parent_path() / "newcomer-home.png";
  Shot shot;
  std::size_t shades = 0;
  int title_peak = 0;
  double below = 0;
  const auto home_drawn = [&] {
    std::this_thread::sleep_for(100ms);
    shot = read_back(x, *window, png);
    if (shot.w <= 0) return false;
    std::set<int> seen;
    for (std::size_t i = 0; i < shot.pixels.size(); i += 97) seen.insert(shot.pixels[i].brightness());
    shades = seen.size();
    const float a = static_cast<float>(shot.h) / static_cast<float>(shot.w);
    const float title_y = 0.08f - a;
    title_peak = shot.brightest(-0.87f, title_y - 0.03f, -0.6f, title_y + 0.03f);
    below = shot.mean(-0.87f, title_y + 0.1f, -0.6f, title_y + 0.16f);
    return shades > 20 && title_peak > below + 150;
  };
  support::testing::eventually(home_drawn);
  ASSERT_GT(shot.w, 0) << "the window could not be read back";
  EXPECT_GT(shades, 20u) << "the window holds a flat colour, not the home page";
  EXPECT_GT(title_peak, below + 150) << "no title in the top bar (peak " << title_peak << ", below " << below
                                     << ")";

  // The data file reads back, and the day log gains its once-a-second frame-rate lines.
  const auto data_folder = run.data_home / "Tarvo" / "data";
  const auto log = tarvo_log::log_file_path(data_folder / "logs", std::chrono::system_clock::now());
  EXPECT_TRUE(support::testing::eventually([&] {
    std::this_thread::sleep_for(50ms);
    return read_text(log).find("FPS") != std::string::npos;
  })) << "no FPS line in "
      << log;
  auto data = tarvo::data::Data::deserialize(read_text(data_folder / "data.json"));
  EXPECT_TRUE(data) << "data.json: " << (data ? "" : data.error().display());

  close_window(x, *window);
  XCloseDisplay(x);
  const auto code = run.wait_exit(kLimit);
  ASSERT_TRUE(code) << "the program did not end after WM_DELETE_WINDOW";
  EXPECT_EQ(*code, 0);
  const std::string errors = run.stderr_text();
  for (const char* bad : {"global error", "uncaught error", "PANIC", "show error:"})
    EXPECT_EQ(errors.find(bad), std::string::npos) << "\"" << bad << "\" in standard error:\n" << errors;
  // What the sound libraries say while the devices are probed is in the log, not printed
  // beside it.
  for (const char* foreign : {"\nALSA lib ", "\njack server ", "\nCannot connect to server", "\nJackShm"})
    EXPECT_EQ(("\n" + errors).find(foreign), std::string::npos)
        << "a line of a sound library's own in standard error:\n"
        << errors;
  // A clean end leaves neither the lock file nor the hand-over socket behind.
  EXPECT_TRUE(std::filesystem::is_empty(run.runtime / "tarvo"));
}

}  // namespace
