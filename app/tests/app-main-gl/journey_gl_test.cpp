// A newcomer's whole journey through the built game, by the pointer alone, on fresh folders
// and with the build's service addresses, which reach no one (as for every player whose
// network or service is down). Every press lands where the screen's own layout puts the
// control; a picture of each step is kept in <build>/journey/<test>/.
//
// The road: home page → Play → the first chapter → Welcome → mods: Autoplay on → play →
// results (1000000 and the AP badge) → Proceed → song scene → back to the home page →
// close. A best record of Welcome's is then put into the data file, and two more starts on
// the same folders each show it on Welcome's song scene. Then the offline road: Event,
// Messages, Friends and the login form's button each give one error that one press of OK
// dismisses, the home page takes presses again, and the log stays quiet.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/login.h"
#include "app/page/coll.h"
#include "app/kit/helpers.h"
#include "app/page/home.h"
#include "app/scene/chapter.h"
#include "app/scene/song/scene.h"
#include "chart/core/resource.h"
#include "framework/image.h"
#include "log/log.h"
#include "play/scene/ending.h"
#include "program_run.h"
#include "service/data/data.h"
#include "sound_server.h"
// Last: it brings the X headers, whose macros clash with names in the headers above.
#include "x_screen.h"

namespace {

using namespace std::chrono_literals;
using appmaingl::GameWindow;
using appmaingl::Pixel;
using appmaingl::ProgramRun;
using appmaingl::read_text;
using appmaingl::Shot;
using appmaingl::SoundServer;
using framework::Rect;
using framework::Vec2;
namespace home = tarvo::page::home;

using Clock = std::chrono::steady_clock;

Vec2 centre(Rect r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

// The centre of `r`, drawn under the home page's tilt `tilt` of the group `group`.
Vec2 tilted(Rect r, Rect group, home::TiltSetting tilt) {
  return appmaingl::through(home::tilt_matrix(tilt.rest, group, tilt.strength), centre(r));
}

std::string tail(const std::string& text, std::size_t n = 4000) {
  return text.size() > n ? text.substr(text.size() - n) : text;
}

long long ms_since(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// <build>/journey/<test>/, one folder per test.
std::filesystem::path shots_dir() {
  const auto dir = std::filesystem::path(TARVO_BINARY_DIR).parent_path() / "journey" /
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::filesystem::create_directories(dir);
  return dir;
}

// Rows of a pixel column of the picture whose pixels pass `is`, as runs [first, last].
template <class F>
std::vector<std::pair<int, int>> runs_down(const Shot& s, float x, float y0, float y1, F&& is) {
  std::vector<std::pair<int, int>> out;
  const int col = s.px(x);
  int open = -1;
  for (int row = s.py(y0); row <= s.py(y1); ++row) {
    if (is(s.at(col, row))) {
      if (open < 0) open = row;
    } else if (open >= 0) {
      out.emplace_back(open, row - 1);
      open = -1;
    }
  }
  if (open >= 0) out.emplace_back(open, s.py(y1));
  return out;
}

bool white(const Pixel& p) { return p.r >= 245 && p.g >= 245 && p.b >= 245; }

// Where a shown dialog's last button (its OK) is: the dialog's buttons share one white row,
// the dialog's button height (0.09) high, across its width (x from -0.48 to 0.48), split
// into one box per button; the labels sit in the boxes' middles.
std::optional<Vec2> dialog_ok(const Shot& s) {
  const float unit = static_cast<float>(s.w) / 2;
  for (const auto& [first, last] : runs_down(s, -0.46f, 0, s.aspect(), white)) {
    const float height = static_cast<float>(last - first + 1) / unit;
    if (height < 0.06f || height > 0.11f) continue;
    // Along the row just under the boxes' tops, above any label.
    const int row = first + static_cast<int>(0.012f * unit);
    std::vector<std::pair<int, int>> boxes;
    for (int col = s.px(-0.55f); col <= s.px(0.55f); ++col) {
      if (!white(s.at(col, row))) continue;
      if (boxes.empty() || col > boxes.back().second + 1)
        boxes.emplace_back(col, col);
      else
        boxes.back().second = col;
    }
    if (boxes.empty()) continue;
    const float left = boxes.front().first / unit - 1, right = boxes.back().second / unit - 1;
    if (std::abs(left + 0.48f) > 0.02f || std::abs(right - 0.48f) > 0.02f) continue;
    const float ok_x = (boxes.back().first + boxes.back().second) / 2.0f / unit - 1;
    return Vec2{ok_x, s.ui_y((first + last) / 2)};
  }
  return std::nullopt;
}

// The log lines written so far, except the once-a-second frame-rate line.
std::vector<std::string> log_lines(const std::filesystem::path& log) {
  std::vector<std::string> out;
  const std::string text = read_text(log);
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.find(": FPS ") == std::string::npos) out.push_back(std::move(line));
    at = end + 1;
  }
  return out;
}

std::filesystem::path day_log(const ProgramRun& run) {
  return tarvo_log::log_file_path(run.data_home / "Tarvo" / "data" / "logs",
                                  std::chrono::system_clock::now());
}

class Journey : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    ASSERT_FALSE(std::filesystem::exists(exe.parent_path() / "data" / "data.json"))
        << "an old data.json lies beside the program: it would be used instead of a newcomer's"
           " fresh data folder. Move it away to run this test.";
  }

  // Starts the program (with `env` added) and waits for the home page, settled.
  void start(const std::vector<std::string>& env = {}) {
    started = Clock::now();
    ASSERT_NO_FATAL_FAILURE(run.start(exe.string(), env));
    ASSERT_TRUE(run.wait_for_line("home page shown", 30s))
        << "no \"home page shown\" line within 30 s; standard error:\n"
        << run.stderr_text();
    start_to_home_ms = ms_since(started);
    ASSERT_NO_FATAL_FAILURE(window.open());
    a = window.aspect();
    at = home::home_layout(a);
    home_shot = step("home");
  }

  // Waits for the screen to settle, keeps its picture as step `name` and returns it.
  Shot step(const std::string& name) {
    auto shot = window.settled();
    EXPECT_TRUE(shot) << "the screen of step " << name << " never came to rest";
    const auto file = shots_dir() / (std::to_string(++steps) + "-" + name + ".png");
    return window.shot(file);
  }

  // Home → Play → the first chapter → Welcome, at the chapter's difficulty (hard); the song
  // scene's picture, kept as step `name`; none when no chapter scene came.
  std::optional<Shot> open_welcome(const std::string& name) {
    window.click(tilted(at.play, at.play, home::kPlayTilt));
    step("collections");
    window.click(centre(tarvo::page::coll::collection_card_rect(0)));
    // The chapter scene once its difficulty switch shows hard's orange.
    const Rect difficulty = tarvo::scene::kDifficultySwitch;
    const auto chapter = window.wait_for(
        [&](const Shot& s) {
          return s.ui(difficulty.x + 0.02f, difficulty.y + difficulty.h / 2).distance(Pixel{249, 115, 22}) <=
                 24;
        },
        20s);
    if (!chapter) return std::nullopt;
    step("chapter");
    const Rect card = tarvo::scene::song_card_rect(0);
    window.click({tarvo::scene::kSongListOrigin.x + card.x + card.w / 2,
                  tarvo::scene::kSongListOrigin.y + card.y + card.h / 2});
    return step(name);
  }

  // Closes the window; the program must end by itself with status 0 and no error lines.
  void close_cleanly() {
    window.close();
    const auto code = run.wait_exit(10s);
    ASSERT_TRUE(code) << "the program did not end within 10 s of WM_DELETE_WINDOW";
    EXPECT_EQ(*code, 0);
    const std::string errors = run.stderr_text();
    for (const char* bad : {"global error", "uncaught error", "PANIC"})
      EXPECT_EQ(errors.find(bad), std::string::npos) << "\"" << bad << "\" in standard error";
  }

  const std::filesystem::path exe = TARVO_EXE;
  ProgramRun run;
  GameWindow window;
  Clock::time_point started;
  long long start_to_home_ms = 0;
  float a = 0;
  home::HomeLayout at{};
  int steps = 0;
  Shot home_shot;
};

// The rank badge's picture against the eight rank icons: the index of the icon it matches
// best, with each icon's mean difference per channel over the badge's opaque pixels.
std::pair<std::size_t, std::vector<double>> closest_rank_icon(const Shot& s, Rect badge) {
  const auto assets = std::filesystem::path(TARVO_BINARY_DIR).parent_path() / "assets";
  std::vector<double> errors;
  for (const char* file : chart::core::RANK_ICON_FILES) {
    const std::string bytes = read_text(assets / file);
    auto image = framework::Image::from_file_with_format(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), std::nullopt);
    if (!image || image->width == 0) {
      errors.push_back(1e9);
      continue;
    }
    // Fit: the icon keeps its shape, centred in the square.
    const float iw = image->width, ih = image->height;
    const float scale = std::min(badge.w / iw, badge.h / ih);
    const float ox = badge.x + (badge.w - iw * scale) / 2, oy = badge.y + (badge.h - ih * scale) / 2;
    double sum = 0;
    int n = 0;
    for (int gy = 1; gy < 40; ++gy)
      for (int gx = 1; gx < 40; ++gx) {
        const int ix = static_cast<int>(iw * gx / 40), iy = static_cast<int>(ih * gy / 40);
        const std::size_t k = (static_cast<std::size_t>(iy) * image->width + ix) * 4;
        if (image->bytes[k + 3] < 250) continue;
        const Pixel& p = s.ui(ox + (ix + 0.5f) * scale, oy + (iy + 0.5f) * scale);
        sum += (std::abs(p.r - image->bytes[k]) + std::abs(p.g - image->bytes[k + 1]) +
                std::abs(p.b - image->bytes[k + 2])) /
               3.0;
        ++n;
      }
    errors.push_back(n ? sum / n : 1e9);
  }
  const auto best = std::ranges::min_element(errors) - errors.begin();
  return {static_cast<std::size_t>(best), errors};
}

// The ink of each glyph in the box from x0 to x1 and y0 to y1, left to right: the sum of
// `ink` over the columns that hold some, split where a column holds none.
template <class F>
std::vector<double> glyph_ink(const Shot& s, float x0, float x1, float y0, float y1, F&& ink_of) {
  std::vector<double> out;
  bool in_glyph = false;
  const int top = s.py(y0), bottom = s.py(y1);
  for (int col = s.px(x0); col <= s.px(x1); ++col) {
    double ink = 0;
    for (int row = top; row <= bottom; ++row) ink += ink_of(s.at(col, row));
    if (ink > 0) {
      if (!in_glyph) out.push_back(0);
      out.back() += ink;
    }
    in_glyph = ink > 0;
  }
  return out;
}

// The ink of each digit of the results' score, in bright pixels. The digits' upper part:
// below it the next digit of the roll may peep into the clip. The illustration ends left of
// the score, the badge begins right of x = 0.6.
std::vector<double> digit_ink(const Shot& s, Vec2 origin) {
  return glyph_ink(s, origin.x - 0.005f, 0.6f, origin.y + 0.005f, origin.y + 0.06f,
                   [](const Pixel& p) { return p.brightness() > 600 ? 1.0 : 0.0; });
}

// The ink of each digit of the song scene's best score: its line stands on the corner's
// row, the badge ends left of it, and the play button begins right of x = 0.6. The digits
// are small, so a pixel counts by how far it is lit above the dimmed illustration (at most
// 45 % of white): a thin stem then weighs the same wherever it falls between pixels.
std::vector<double> record_digit_ink(const Shot& s, float aspect) {
  const Vec2 corner = tarvo::scene::record_score_corner(aspect);
  return glyph_ink(s, corner.x - 0.005f, 0.6f, corner.y - 0.12f, corner.y,
                   [](const Pixel& p) { return std::max(0, p.brightness() - 360) / 405.0; });
}

TEST_F(Journey, NewcomerPlaysWelcomeOnAutoplayAndComesBackHome) {
  if (!appmaingl::on_path("jackd"))
    GTEST_SKIP() << "jackd is missing (Debian package jackd2): the plays need a sound server";
  SoundServer sound;
  if (auto failed = sound.start()) FAIL() << "the dummy sound server did not start: " << *failed;
  ASSERT_NO_FATAL_FAILURE(start({"JACK_DEFAULT_SERVER=" + sound.name(), "JACK_NO_START_SERVER=1"}));
  EXPECT_NE(sound.ports().find("PortAudio"), std::string::npos)
      << "the game's output is not on the dummy sound server; its ports:\n"
      << sound.ports();

  // Home → Play → the first chapter → Welcome.
  ASSERT_TRUE(open_welcome("song")) << "no chapter scene after pressing the first chapter's card";

  // Mods: a built-in song's bar holds the menu, the info and then the mods icon.
  window.click(centre(tarvo::scene::icon_bar_slot(2, a)));
  const Shot mods = step("mods");
  // Autoplay is the first row; the title above the rows is text, so its switch is found
  // down the column the layout gives, as the first face in the switch's off colour.
  const Rect first = tarvo::scene::mod_switch_rect(0, 0, a);
  const Pixel off{42, 50, 60};
  const auto faces = runs_down(mods, first.x + 0.02f, first.y, first.y + 0.3f,
                               [&](const Pixel& p) { return p.distance(off) <= 9; });
  ASSERT_FALSE(faces.empty()) << "no switch of the mods panel";
  const float switch_y = mods.ui_y((faces.front().first + faces.front().second) / 2);
  window.click({first.x + first.w / 2, switch_y});
  const auto on = window.wait_for([&](const Shot& s) { return white(s.ui(first.x + 0.02f, switch_y)); }, 5s);
  ASSERT_TRUE(on) << "the Autoplay switch did not turn on";
  step("autoplay");
  // A press left of the panel closes it.
  window.click({-0.6f, 0});
  step("mods-closed");

  // Play, then the results: their proceed button in its own colour.
  const auto play_pressed = Clock::now();
  window.click(centre(tarvo::scene::play_button_rect(a)));
  const Rect proceed = play::scene::proceed_button_rect(a);
  const auto results = window.wait_for(
      [&](const Shot& s) {
        return s.ui(proceed.x + proceed.w - 0.02f, proceed.y + 0.02f).distance(Pixel{63, 81, 181}) <= 24;
      },
      240s);
  ASSERT_TRUE(results) << "no results within 240 s of pressing play; standard error ends:\n"
                       << tail(run.stderr_text());
  const long long play_to_results_ms = ms_since(play_pressed);
  const Shot ending = step("results");

  // 1000000: seven digits, a narrow first one and six alike.
  const std::vector<double> ink = digit_ink(ending, play::scene::score_origin(a));
  ASSERT_EQ(ink.size(), 7u) << "the score's row does not hold seven digits";
  for (std::size_t k = 2; k < 7; ++k)
    EXPECT_NEAR(ink[k], ink[1], ink[1] * 0.1) << "digit " << k << " differs from the zero before it";
  EXPECT_LT(ink[0], ink[1] * 0.8) << "the first digit is no 1";
  // The badge, settled, is the AP one.
  const auto [best, errors] = closest_rank_icon(ending, play::scene::rank_badge_rect(10, a));
  EXPECT_EQ(best, static_cast<std::size_t>(play::scene::Rank::Phi))
      << "the badge looks most like " << chart::core::RANK_ICON_FILES[best] << " (difference " << errors[best]
      << ", AP " << errors[static_cast<std::size_t>(play::scene::Rank::Phi)] << ")";

  // Proceed → the song scene; back, back, back → the home page.
  window.click(centre(proceed));
  step("song-again");
  for (const char* name : {"chapter-again", "collections-again", "home-again"}) {
    window.click(centre(tarvo::page::back_arrow_rect(a)));
    step(name);
  }
  // The home page again: the row of entry cards as at the start, once its fade-in is over
  // (on a busy machine the settled step can come before the last frames of it).
  const auto back_home = window.wait_for(
      [&](const Shot& s) {
        return s.difference(home_shot, at.search.x, at.search.y, at.respack.x + at.respack.w,
                            at.respack.y + at.respack.h) < 6;
      },
      std::chrono::seconds(30));
  EXPECT_TRUE(back_home.has_value()) << "the screen after the last back press is not the home page";

  RecordProperty("start_to_home_ms", std::to_string(start_to_home_ms));
  RecordProperty("play_to_results_ms", std::to_string(play_to_results_ms));
  std::cout << "journey: start to home page " << start_to_home_ms << " ms, play to results "
            << play_to_results_ms << " ms\n";
  ASSERT_NO_FATAL_FAILURE(close_cleanly());

  // An autoplay play records nothing: a play by hand would have left Welcome's hard chart
  // this best record, in the data file of the same data root. 0961111 is a V without a full
  // combo, and its digits are told apart by their ink: a 9 and a 6 hold about as much as
  // the 0 before them, each of the four 1s about half of it (with no record, the scene
  // shows 0000000: seven alike).
  const auto data_folder = run.data_home / "Tarvo" / "data";
  const tarvo::data::SimpleRecord best_record{961111, {0.9876f}, false};
  {
    auto loaded = tarvo::data::load_data_file(data_folder);
    ASSERT_TRUE(loaded) << loaded.error().one_line();
    ASSERT_FALSE(loaded->moved_aside) << "the journey left a data file that does not read";
    loaded->data.local_records[":welcome:hd"] = best_record;
    auto written = tarvo::data::write_data_file(data_folder, loaded->data);
    ASSERT_TRUE(written) << written.error().one_line();
  }
  // Two starts: the first shows what was written, the second what the first kept.
  for (const char* round : {"restart", "restart-again"}) {
    SCOPED_TRACE(round);
    ASSERT_NO_FATAL_FAILURE(start({"JACK_DEFAULT_SERVER=" + sound.name(), "JACK_NO_START_SERVER=1"}));
    const std::optional<Shot> opened = open_welcome(std::string("song-") + round);
    ASSERT_TRUE(opened) << "no chapter scene after pressing the first chapter's card";
    const Shot& song = *opened;
    const std::vector<double> ink = record_digit_ink(song, a);
    ASSERT_EQ(ink.size(), 7u) << "the best score's row does not hold seven digits";
    for (std::size_t k : {1, 2})
      EXPECT_GT(ink[k], ink[0] * 0.85) << "digit " << k << " is thinner than a 9 or a 6";
    for (std::size_t k = 3; k < 7; ++k)
      EXPECT_LT(ink[k], ink[0] * 0.7) << "digit " << k << " is no 1: as wide as the 0 before it";
    const auto [badge, badge_errors] = closest_rank_icon(song, tarvo::scene::record_badge_rect(a));
    EXPECT_EQ(badge, static_cast<std::size_t>(play::scene::Rank::V))
        << "the record's badge looks most like " << chart::core::RANK_ICON_FILES[badge] << " (difference "
        << badge_errors[badge] << ", V " << badge_errors[static_cast<std::size_t>(play::scene::Rank::V)]
        << ")";
    ASSERT_NO_FATAL_FAILURE(close_cleanly());
  }
  auto kept = tarvo::data::load_data_file(data_folder);
  ASSERT_TRUE(kept) << kept.error().one_line();
  const auto stored = kept->data.local_records.find(":welcome:hd");
  ASSERT_NE(stored, kept->data.local_records.end()) << "the data file lost Welcome's record";
  EXPECT_EQ(stored->second, best_record);
}

// With the service out of reach, each online entry of the home page asks for the terms,
// whose check fails: one error dialog, gone after one press of OK, and the page answers
// the next press. Nothing repeats afterwards: no dialog comes back and the log stays quiet.
TEST_F(Journey, OfflineEntriesEachShowOneErrorThatOnePressDismisses) {
  ASSERT_NO_FATAL_FAILURE(start());
  const Vec2 login_form_edge{tarvo::login::kPanel.x + 0.01f, 0};
  const auto login_form_shown = [&](const Shot& s) {
    return s.ui(login_form_edge.x, login_form_edge.y).distance(Pixel{42, 50, 60}) <= 9;
  };

  struct Entry {
    const char* name;
    Vec2 press;
    bool opens_login_form;
  };
  const Entry entries[] = {
      {"event", tilted(at.event, at.buttons, home::kButtonsTilt), false},
      {"messages", tilted(at.message, at.buttons, home::kButtonsTilt), false},
      {"friends", tilted(at.friends, at.buttons, home::kButtonsTilt), false},
      {"login", centre(at.user), true},
  };
  for (const Entry& entry : entries) {
    SCOPED_TRACE(entry.name);
    window.click(entry.press);
    if (entry.opens_login_form) {
      // The user card opens the login form; its button asks for the terms.
      ASSERT_TRUE(window.wait_for(login_form_shown, 5s)) << "the user card opened no login form";
      step(std::string(entry.name) + "-form");
      window.click(centre(tarvo::login::login_button_rect()));
    }
    const auto error = window.wait_for([](const Shot& s) { return dialog_ok(s).has_value(); }, 30s);
    ASSERT_TRUE(error) << "no error dialog after pressing " << entry.name;
    const auto ok = dialog_ok(step(std::string(entry.name) + "-error"));
    ASSERT_TRUE(ok) << "the error dialog went away by itself";

    // One press of OK.
    window.click(*ok);
    const auto pressed = Clock::now();
    const auto gone = window.wait_for([](const Shot& s) { return !dialog_ok(s); }, 5s);
    ASSERT_TRUE(gone) << "the error dialog is still shown 5 s after one press of OK";
    const long long dismissed_ms = ms_since(pressed);
    EXPECT_LT(dismissed_ms, 1000) << "the screen came back " << dismissed_ms << " ms after OK";
    if (entry.opens_login_form) {
      // A press outside the form closes it.
      window.click({-0.8f, 0.5f});
      ASSERT_TRUE(window.wait_for([&](const Shot& s) { return !login_form_shown(s); }, 5s))
          << "the login form stayed open after a press outside it";
    }
    const Shot back = step(std::string(entry.name) + "-dismissed");
    EXPECT_FALSE(dialog_ok(back)) << "another dialog came up after OK";
  }

  // The page takes presses again: Play opens the collections page at once.
  window.click(tilted(at.play, at.play, home::kPlayTilt));
  const auto moved = window.wait_for([&](const Shot& s) { return s.difference(home_shot) > 6; }, 1s);
  EXPECT_TRUE(moved) << "the home page did not answer a press within a second";
  step("collections");
  window.click(centre(tarvo::page::back_arrow_rect(a)));
  step("home-again");

  // Ten seconds of watching: no dialog comes back, and the log gains fewer than ten lines
  // besides the once-a-second frame rate (a check that repeats writes hundreds).
  const auto log = day_log(run);
  const std::size_t before = log_lines(log).size();
  const auto until = Clock::now() + 10s;
  bool dialog_seen = false;
  while (Clock::now() < until && !dialog_seen) {
    dialog_seen = dialog_ok(window.shot()).has_value();
    std::this_thread::sleep_for(250ms);
  }
  EXPECT_FALSE(dialog_seen) << "a dialog came back by itself";
  const std::vector<std::string> lines = log_lines(log);
  const std::size_t added = lines.size() - std::min(before, lines.size());
  std::string shown;
  for (std::size_t i = before; i < lines.size() && i < before + 20; ++i) shown += lines[i] + "\n";
  EXPECT_LT(added, 10u) << added << " log lines in 10 s, the first:\n" << shown;
  close_cleanly();
}

}  // namespace
