/*
 * Builds a SettingsPage whose environment consists of callbacks into the fixture and drives it
 * through the page harness. A test changes the fixture's members or the result of env(), calls
 * make(), and then acts with select(), tap() and update(). settle() waits for background jobs.
 * Effects are read back from the page, from the global data, from the harness's toasts and dialog,
 * and from the recorded calls and tokens. The global data and the input slot are shared by the
 * whole process, so the fixture resets them around each test.
 */
#pragma once
// The settings page on the page harness with every outside service faked: displays,
// devices, the save, the clock, the export slot, the thread starter, the window and
// desktop switches and the shell integration.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/common.h"
#include "service/data/data.h"
#include "app/page/settings.h"
#include "app/testing/page_harness.h"
#include "platform/testing/shell.h"
#include "ui/input.h"

namespace settings_test {

namespace tt = tarvo::testing;
using tarvo::page::settings::SettingsPage;
using tarvo::page::settings::Tab;

// The save dialog: answers what the test puts in `answers` for the token it gave.
struct FakeExports {
  std::map<tarvo::page::library::ExportToken, tarvo::page::library::ExportOutcome> answers;
  std::vector<std::string> asked;  // the proposed names
  std::vector<tarvo::page::library::ExportToken> abandoned;
  // The token for the next request, counted up from 1, so the latest one given is next - 1.
  tarvo::page::library::ExportToken next = 1;

  // The four callbacks hold a pointer to this object, which must stay in place for as long as a
  // page uses the slot.
  tarvo::page::settings::ExportSlot slot() {
    return {
        [this](std::string name) {
          asked.push_back(std::move(name));
          return next++;
        },
        [this](tarvo::page::library::ExportToken t) -> std::optional<tarvo::page::library::ExportOutcome> {
          auto it = answers.find(t);
          if (it == answers.end()) return std::nullopt;
          auto out = std::move(it->second);
          // An answer can be taken once; asking again for the same token finds nothing.
          answers.erase(it);
          return out;
        },
        [this](tarvo::page::library::ExportToken t) { return answers.contains(t); },
        [this](tarvo::page::library::ExportToken t) { abandoned.push_back(t); }};
  }
};

// Corners 0 and 2 are opposite, so their mean is the middle: (0, 0) and (0.4, 0.2) give (0.2,
// 0.1).
inline framework::Vec2 centre(const std::array<framework::Vec2, 4>& q) {
  return {(q[0].x + q[2].x) / 2, (q[0].y + q[2].y) / 2};
}

class SettingsFixture : public testing::Test {
 public:
  SettingsFixture() {
    // The data is installed once per process; later fixtures find it there and just reset its
    // content.
    if (!tarvo::data::DATA.installed()) tarvo::data::install_data(tarvo::data::Data{});
    *tarvo::data::get_data_mut() = tarvo::data::Data{};
    // Drops answers that an earlier test left behind, which the page could otherwise take as its
    // own.
    while (ui::take_input()) {
    }
  }
  ~SettingsFixture() override { *tarvo::data::get_data_mut() = tarvo::data::Data{}; }

  // The environment of the page; tests change it before make().
  tarvo::page::settings::SettingsEnv env() {
    tarvo::page::settings::SettingsEnv e;
    e.root = &h.root;
    e.opener = &h.opener;
    // Copied here, unlike the members read through callbacks, so a new shell must be set before
    // env() is called.
    e.shell = shell;
    e.executable = [this] { return exe; };
    e.displays = [this]() -> const std::vector<ui::DisplayInfo>& { return displays; };
    e.devices = [this]() -> const std::vector<std::string>& { return devices; };
    e.save = [this]() -> support::Result<void> {
      // Counts attempts, so a save that fails is counted too.
      ++saves;
      if (fail_save) return support::fail("disk full");
      return {};
    };
    e.log_writer = [this] { return writer; };
    e.now = [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1'798'000'000)); };
    e.secrets = [] { return std::vector<std::string>{}; };
    e.exports = exports.slot();
    e.set_fullscreen = [this](bool on) { calls.push_back(on ? "fullscreen on" : "fullscreen off"); };
    e.set_window_size = [this](float w, float hh) { calls.push_back(fmt::format("size {}x{}", w, hh)); };
    e.set_discord_enabled = [this](bool on) { calls.push_back(on ? "discord on" : "discord off"); };
    e.set_discord_client_id = [this](std::string id) { calls.push_back("discord id " + id); };
    e.set_input_polling = [this](bool k, bool g) { calls.push_back(fmt::format("polling {} {}", k, g)); };
    return e;
  }

  void make(std::optional<tarvo::page::settings::SettingsEnv> e = std::nullopt) {
    page = std::make_unique<SettingsPage>(engine::SharedTexture(), engine::SharedTexture(),
                                          e ? std::move(*e) : env());
    // The first jobs are answered before the first draw, so tests start from a page at rest whose
    // buttons have quads.
    settle();
    draw();
  }

  void draw() {
    auto ui = h.ui();
    ASSERT_TRUE(page->render(ui, h.state()));
  }
  void update() { ASSERT_TRUE(page->update(h.state())); }
  // Updates until the page's jobs have all answered.
  void settle() {
    ASSERT_TRUE(tt::PageHarness::wait_until([&] {
      EXPECT_TRUE(page->update(h.state()));
      return !page->shell_task && !page->general.cache_task && !page->general.clear_task;
    }));
  }
  bool tap_at(framework::Vec2 p) {
    bool taken = false;
    for (auto& touch : h.tap(p)) {
      auto r = page->touch(touch, h.state());
      EXPECT_TRUE(r) << (r ? "" : r.error().one_line());
      // The result is that of the last touch of the tap; earlier ones are overwritten.
      taken = r && *r;
    }
    return taken;
  }
  bool tap(const ui::RectButton& b) {
    EXPECT_TRUE(b.quad);
    // A button that was not drawn has no quad: that fails the test and counts as not taken.
    return b.quad && tap_at(centre(*b.quad));
  }
  bool tap(const ui::ShadowButton& b) { return tap(b.inner); }
  // Selects a tab through its title and draws it at rest.
  void select(Tab tab) {
    if (page->selected_tab() != tab) {
      tap(page->tabs.tabs[static_cast<std::size_t>(tab)].button);
      // Lets the change of tab run out, so the quads drawn next are at their final places.
      h.advance(0.5f);
    }
    draw();
  }
  std::string dialog_text() {
    auto d = h.dialog();
    if (!d) return "";
    return (*d)->title + "\n" + (*d)->message;
  }
  // A copy of the current settings; call it again after a change.
  engine::config::Config config() { return tarvo::data::get_data()->config; }

  tt::PageHarness h;
  std::shared_ptr<platform::testing::FakeShellIntegration> shell =
      std::make_shared<platform::testing::FakeShellIntegration>();
  std::optional<std::filesystem::path> exe = std::filesystem::path("/opt/tarvo/tarvo");
  std::vector<ui::DisplayInfo> displays;
  std::vector<std::string> devices;
  int saves = 0;
  bool fail_save = false;
  std::shared_ptr<tarvo_log::LogWriter> writer;
  FakeExports exports;
  std::vector<std::string> calls;
  // Declared after the harness and the fakes, so it is destroyed before them and its callbacks do
  // not outlive what they point to.
  std::unique_ptr<SettingsPage> page;
  // The main scene's view of the music volume: made with the test.
  tarvo::data::ChangeReader music_volume = tarvo::data::change_reader(tarvo::data::Change::MusicVolume);
};

}  // namespace settings_test
