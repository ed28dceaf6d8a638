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
  ASSERT_TRUE(run.wait_for_line("home page shown", 20s))
      << "no \"home page shown\" line within 20 s; standard error:\n"
      << run.stderr_text();

  Display* x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  std::optional<Window> window;
  for (int i = 0; i < 100 && !window; ++i, std::this_thread::sleep_for(50ms))
    window = find_by_class(x, DefaultRootWindow(x), "RAVIVARURA");
  ASSERT_TRUE(window) << "no window of class RAVIVARURA";

  // A few frames for the page's entrance, then the picture.
  std::this_thread::sleep_for(1500ms);
  const Shot shot =
      read_back(x, *window, std::filesystem::path(TARVO_BINARY_DIR).parent_path() / "newcomer-home.png");
  ASSERT_GT(shot.w, 0) << "the window could not be read back";
  std::set<int> shades;
  for (std::size_t i = 0; i < shot.pixels.size(); i += 97) shades.insert(shot.pixels[i].brightness());
  EXPECT_GT(shades.size(), 20u) << "the window holds a flat colour, not the home page";
  // The title in the top bar: its box holds pixels clearly brighter than the band below it.
  const float a = static_cast<float>(shot.h) / static_cast<float>(shot.w);
  const float title_y = 0.08f - a;
  const int title_peak = shot.brightest(-0.87f, title_y - 0.03f, -0.6f, title_y + 0.03f);
  const double below = shot.mean(-0.87f, title_y + 0.1f, -0.6f, title_y + 0.16f);
  EXPECT_GT(title_peak, below + 150) << "no title in the top bar (peak " << title_peak << ", below " << below
                                     << ")";

  // Two seconds on: the data file reads back and the day log has frame-rate lines.
  std::this_thread::sleep_for(2s);
  const auto data_folder = run.data_home / "Tarvo" / "data";
  auto data = tarvo::data::Data::deserialize(read_text(data_folder / "data.json"));
  EXPECT_TRUE(data) << "data.json: " << (data ? "" : data.error().display());
  const auto log = tarvo_log::log_file_path(data_folder / "logs", std::chrono::system_clock::now());
  EXPECT_NE(read_text(log).find("FPS"), std::string::npos) << "no FPS line in " << log;

  close_window(x, *window);
  XCloseDisplay(x);
  const auto code = run.wait_exit(5s);
  ASSERT_TRUE(code) << "the program did not end within 5 s of WM_DELETE_WINDOW";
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
