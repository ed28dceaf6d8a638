/*
 * Tests start from an emptied process-wide data record, put charts, collections and a login into
 * it, and then call build() to make the page. From there the page moves when the test moves it:
 * frame() is one update and one draw, settle() also lets time pass until the buttons can be hit,
 * and taps travel through touch(). The environment from env() points the page at members of the
 * fixture, so a test that needs other behaviour changes it before build(). Results are read from
 * the page's fields, the cards, toasts and dialog, and from the recorded calls.
 */
#pragma once
// The library page on the page harness: the loopback fake service, a terms gate of its own,
// a fixed clock, recording stand-ins for the favourites page and the whole-collection
// write, local charts written below the harness's data root, and the frame and tap steps.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "service/client/session.h"
#include "service/data/data.h"
#include "app/page/library/page.h"
#include "app/kit/terms.h"
#include "service/testing/chart_record.h"
#include "service/testing/fake_service.h"
#include "app/testing/page_harness.h"
#include "service/testing/service_scope.h"
#include "l10n/global.h"
#include "ui/dialog.h"
#include "ui/input.h"

namespace librarytest {

namespace tt = tarvo::testing;
namespace lib = tarvo::page::library;
namespace data = tarvo::data;
using framework::Vec2;
using lib::LibraryTabKind;

// The midpoint of two opposite corners: (0, 0) and (0.2, 0.1) give (0.1, 0.05). The quad is empty
// until the button has been drawn, so a frame must come first.
inline Vec2 centre(const ui::RectButton& b) {
  const auto& q = *b.quad;
  return {(q[0].x + q[2].x) / 2, (q[0].y + q[2].y) / 2};
}

// The query of a recorded request as key → value (keys sent once each).
inline std::map<std::string, std::string> query_map(const std::string& query) {
  std::map<std::string, std::string> out;
  std::size_t at = 0;
  // For "a=1&b" the pairs start at 0 and 4, and the next start, 6, lies past the size of 5 and
  // ends the loop. An empty query gives an empty map rather than one empty key.
  while (at <= query.size() && !query.empty()) {
    const std::size_t end = std::min(query.find('&', at), query.size());
    const std::string pair = query.substr(at, end - at);
    const std::size_t eq = pair.find('=');
    auto decode = [](std::string s) {
      std::string o;
      for (std::size_t i = 0; i < s.size(); ++i) {
        // The bound makes sure two digits follow: "%2C" becomes a comma, while an escape cut short
        // at the end is copied as it stands.
        if (s[i] == '%' && i + 2 < s.size()) {
          o += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
          i += 2;
        } else {
          o += s[i] == '+' ? ' ' : s[i];
        }
      }
      return o;
    };
    // Without "=" the whole pair is the key and its value is empty. A repeated key keeps its last
    // value.
    out[decode(pair.substr(0, eq))] = eq == std::string::npos ? "" : decode(pair.substr(eq + 1));
    at = end + 1;
  }
  return out;
}

// A recorded call of the whole-collection write.
struct ReplaceCall {
  std::size_t index;
  bool force;
};

class LibraryTest : public ::testing::Test {
 public:
  LibraryTest() : scope(api.service_config()), terms(&h.opener, [] { return support::Result<void>{}; }) {
    l10n::set_preferred_locale(l10n::LanguageIdentifier::parse("en-US"));
    reset_record();
    accept_terms();
    ui::reset_requests_for_tests();
    tarvo::charts_view::pick_mode = false;
    tarvo::charts_view::picked_chart.reset();
  }
  ~LibraryTest() override {
    // The page goes first, while the record, the dialog and the objects it points at still exist.
    page.reset();
    ui::clear_shown_dialog();
    ui::reset_requests_for_tests();
    tarvo::charts_view::pick_mode = false;
    reset_record();
  }

  // The record outlives a test, so it is cleared before and after. This also removes the accepted
  // terms stamp; accept_terms() has to come after it.
  static void reset_record() {
    auto d = data::get_data_mut();
    d->me.reset();
    d->tokens.reset();
    d->charts.clear();
    d->config = {};
    d->terms_modified.reset();
    d->collection_uuids.clear();
    d->collection_cache.clear();
  }
  // The favourites page's result as the main scene hands it over when that page is popped.
  void show_collection(std::optional<std::size_t> index) {
    ASSERT_TRUE(page->on_result(lib::ShowCollection{index}, h.state()));
  }
  void accept_terms() {
    // Acceptance has two halves, the stored stamp and the gate's own flag. Tests of refused loads
    // take back both.
    data::get_data_mut()->terms_modified = "stamp";
    terms.verified = true;
  }
  void log_in(std::int32_t roles = 0) {
    {
      // The block lets go of the record before set_token() runs.
      auto d = data::get_data_mut();
      tarvo::client::User me;
      me.id = 7;
      me.name = "mira";
      me.roles = roles;
      d->me = me;
      d->tokens = tarvo::client::TokenPair{"tok", "ref"};
    }
    ASSERT_TRUE(tarvo::client::set_token("tok"));
  }

  lib::LibraryEnv env() {
    lib::LibraryEnv e;
    e.root = &h.root;
    e.terms = &terms;
    // Reads `now` at the time of the call, so a test can move the clock after the page is built.
    e.clock = [this] { return now; };
    e.favorites = [this](tarvo::icons::SharedIcons, std::array<engine::SharedTexture, 8>,
                         std::optional<std::size_t> c, std::optional<tarvo::charts_view::PickedChart> picked)
        -> support::Result<std::unique_ptr<tarvo::page::Page>> {
      favorites_opened.emplace_back(c, picked);
      // Success with an empty page pointer: the tests need just the recorded arguments and the
      // page's request to push.
      return std::unique_ptr<tarvo::page::Page>();
    };
    e.replace_cloud_collection = [this](std::size_t index,
                                        bool force) -> std::optional<lib::CollectionUpdateTask> {
      replaced.push_back({index, force});
      return std::nullopt;
    };
    return e;
  }
  void build(lib::LibraryEnv e) {
    auto made = lib::LibraryPage::create(std::make_shared<tarvo::icons::Icons>(), {}, std::move(e));
    ASSERT_TRUE(made);
    // Replaces and destroys an earlier page, which lets one test build a fresh page for each of
    // its cases.
    page = std::move(*made);
  }
  void build() { build(env()); }

  std::filesystem::path charts_dir() const { return h.root_dir / "data/charts"; }

  // A chart folder below data/charts with a description the batch import takes, and its
  // record in the data file.
  void add_chart(const std::string& path, const std::string& name, std::optional<std::int32_t> id = {},
                 float difficulty = 1, bool record = true) {
    const auto folder = charts_dir() / path;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "info.yml") << "name: " << name << "\nchart: chart.json\nuseRpe170Speed: false\n"
                                       << "useAttachUiFix: true\n";
    std::ofstream(folder / "chart.json") << "{}";
    if (!record) return;
    data::LocalChart c;
    c.info.name = name;
    c.info.id = id;
    c.info.difficulty.value = difficulty;
    c.local_path = path;
    // Appended at the end, which makes it the newest chart when the list is ordered by time. With
    // `record` false the folder exists but the data record does not know it.
    data::get_data_mut()->charts.push_back(c);
  }
  // A collection saved below the harness's root and listed in the data record.
  std::size_t add_collection(data::LocalCollection c) {
    auto d = data::get_data_mut();
    auto made = d->create_collection(std::move(c), h.root);
    EXPECT_TRUE(made) << (made ? "" : made.error().display());
    // The new collection is the last one listed, so this is its index.
    return d->collection_uuids.size() - 1;
  }
  data::LocalCollection collection_at(std::size_t i) {
    auto d = data::get_data();
    auto got = d->collection_at(i, h.root);
    EXPECT_TRUE(got);
    return got ? **got : data::LocalCollection{};
  }

  void update() {
    auto r = page->update(h.state());
    ASSERT_TRUE(r) << r.error().display();
  }
  void draw() {
    auto ui = h.ui();
    ASSERT_TRUE(page->render(ui, h.state()));
  }
  void frame() {
    update();
    draw();
  }
  // Frames past the page's entrance: buttons have their hit areas.
  void settle() {
    // Three frames 0.4 s apart cover 1.2 s; the last frame draws the buttons at the time finally
    // reached.
    for (int i = 0; i < 3; ++i) {
      frame();
      h.advance(0.4f);
    }
    frame();
  }
  bool tap_at(Vec2 p) {
    bool taken = false;
    for (auto& touch : h.tap(p)) {
      auto r = page->touch(touch, h.state());
      EXPECT_TRUE(r);
      // A tap is several touches, and the last one decides the answer.
      taken = r && *r;
    }
    return taken;
  }
  bool tap(const ui::ShadowButton& b) {
    EXPECT_TRUE(b.inner.quad);
    // ASSERT cannot be used in a function that returns a value, so the missing quad is reported
    // above and turned away here.
    if (!b.inner.quad) return false;
    return tap_at(centre(b.inner));
  }
  void switch_tab(LibraryTabKind kind) {
    auto& strip = page->tabs;
    ASSERT_TRUE(strip.tabs[static_cast<std::size_t>(kind)].button.quad);
    tap_at(centre(strip.tabs[static_cast<std::size_t>(kind)].button));
    // The tap asks for the switch; this frame carries it out.
    frame();
  }
  // Frames until no online load is running (the fake answers at once).
  void until_loaded() {
    // The page takes up an answer during an update, so waiting has to run frames. With nothing
    // loading it ends after one.
    ASSERT_TRUE(tt::PageHarness::wait_until([&] {
      frame();
      return !page->query_task;
    }));
  }
  std::vector<std::string> card_names() {
    std::vector<std::string> out;
    if (page->grid().cards)
      for (const auto& c : *page->grid().cards) out.push_back(c.entry.info.name);
    return out;
  }
  std::vector<std::string> stored_paths() {
    std::vector<std::string> out;
    for (const auto& c : data::get_data()->charts) out.push_back(c.local_path);
    return out;
  }
  std::vector<std::string> toast_texts() {
    std::vector<std::string> out;
    for (const auto& t : h.toasts()) out.push_back(t.text);
    return out;
  }
  std::string dialog_message() {
    auto d = h.dialog();
    return d ? (*d)->message : "";
  }

  tt::PageHarness h;
  tt::FakeService api;
  tt::ServiceScope scope;
  tarvo::scene::Terms terms;
  // The parts of this value come back in expected texts: 08:15:30 in the proposed file name and
  // .123 in the manifest.
  support::UtcTime now = support::UtcTime::from_civil(2025, 3, 1, 8, 15, 30, 123000000);
  std::vector<std::pair<std::optional<std::size_t>, std::optional<tarvo::charts_view::PickedChart>>>
      favorites_opened;
  std::vector<ReplaceCall> replaced;
  // Declared last, so it is destroyed before the members its environment points at.
  std::unique_ptr<lib::LibraryPage> page;
};

}  // namespace librarytest
