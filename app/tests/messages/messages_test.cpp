// The messages page on the page harness against the fake service: loading and paging, the
// read mark, the actions of a message's buttons and the chart they open.

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "service/data/data.h"
#include "app/page/message.h"
#include "service/paths.h"
#include "app/scene/main.h"
#include "service/testing/chart_record.h"
#include "service/testing/fake_service.h"
#include "app/testing/home_destinations.h"
#include "app/testing/page_harness.h"
#include "service/testing/service_scope.h"
#include "app/testing/stub_scene.h"

namespace {

namespace tt = tarvo::testing;
namespace data = tarvo::data;
using tarvo::page::message::MessagePage;
using testing::ElementsAre;
using testing::HasSubstr;

// The initializer runs before main, so the null audio is registered ahead of the pages the tests
// build.
const auto* const kNullUiAudio = ui::testing::register_null_ui_audio();

// Writes each request down as one line of name, path, mod bits and whether the entry has a path of
// its own, with "-" for no path, so a test compares one string such as "Twelve custom/twelve 2
// no-entry-path". The stub gives the page a scene to push.
struct RecordingSongs final : tarvo::scene::SongSceneOpener {
  std::vector<std::string> opened;
  std::unique_ptr<play::scene::Scene> open(tarvo::charts_view::ChartEntry entry,
                                           std::optional<std::string> path,
                                           engine::config::Mods mods) override {
    opened.push_back(fmt::format("{} {} {} {}", entry.info.name, path.value_or("-"), mods.bits,
                                 entry.local_path ? "entry-path" : "no-entry-path"));
    return std::make_unique<tt::StubScene>();
  }
};

// Nothing is escaped: time goes between quotes as it is, and actions must already be a JSON array.
std::string message_json(int id, const std::string& time, const std::string& actions = "[]") {
  return fmt::format(
      R"({{"id":{0},"title":"T{0}","content":"body {0}","author":"staff","time":"{1}","actions":{2}}})", id,
      time, actions);
}

// Undoes the query's form encoding.
std::string decoded(const std::string& q) {
  std::string out;
  for (std::size_t i = 0; i < q.size(); ++i) {
    // The length check passes a cut-off escape through unchanged instead of reading past the end.
    // A whole one such as %3A becomes ":", and i += 2 with the loop's own step skips its three
    // characters.
    if (q[i] == '%' && i + 2 < q.size()) {
      out += char(std::stoi(q.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += q[i] == '+' ? ' ' : q[i];
    }
  }
  return out;
}

bool pushed(play::scene::NextScene next) { return std::holds_alternative<play::scene::next::Push>(next); }

class MessagesTest : public testing::Test {
 protected:
  MessagesTest() : scope_(api_.service_config()) {
    api_.close_connections();
    auto made = tarvo::page::home::message_page_destination(
        std::make_shared<tarvo::icons::Icons>(), destinations_.only({"profile"}).profile, songs_)(h_.state());
    EXPECT_TRUE(made);
    page_.reset(dynamic_cast<MessagePage*>(made->release()));
    page_->opener = &h_.opener;
    // The data is shared by the whole process, so a read mark or charts from an earlier test could
    // otherwise carry over.
    auto d = data::get_data_mut();
    d->message_check_time.reset();
    d->charts.clear();
  }

  void draw() {
    auto ui = h_.ui();
    ASSERT_TRUE(page_->render(ui, h_.state()));
  }
  // Runs updates until no load and no chart request is pending. At least one update is made even
  // when nothing is pending, so a test can set a flag and let settle both start the work and wait
  // for it.
  void settle() {
    ASSERT_TRUE(tt::PageHarness::wait_until([&] {
      EXPECT_TRUE(page_->update(h_.state()));
      return !page_->load_task && !page_->chart_task;
    }));
  }
  // enter starts the request, settle waits for its answer, and the draw at the end gives the
  // buttons the quads that tap needs.
  void entered(const std::string& first_page) {
    api_.route("GET", "/tarvo-api/message/list", {200, first_page});
    ASSERT_TRUE(page_->enter(h_.state()));
    settle();
    draw();
  }
  // Taps the centre, halfway between the opposite corners 0 and 2, and returns the first error or
  // the last touch's answer. A Result tests true when there is no error, even if it holds false,
  // so ASSERT_TRUE(tap(...)) does not show that the touch was consumed.
  support::Result<bool> tap(const ui::ShadowButton& b) {
    EXPECT_TRUE(b.inner.quad);
    const auto& q = *b.inner.quad;
    support::Result<bool> taken = false;
    for (auto& touch : h_.tap({(q[0].x + q[2].x) / 2, (q[0].y + q[2].y) / 2})) {
      taken = page_->touch(touch, h_.state());
      if (!taken) return taken;
    }
    return taken;
  }
  std::filesystem::path data_file() const { return std::filesystem::path(*tarvo::data_dir()) / "data.json"; }

  // The order matters: scope_ is built from api_'s configuration, and page_ comes last so that it
  // is destroyed first, while the harness and the service are still there.
  tt::PageHarness h_;
  tt::FakeService api_;
  tt::ServiceScope scope_;
  tt::RecordingDestinations destinations_;
  std::shared_ptr<RecordingSongs> songs_ = std::make_shared<RecordingSongs>();
  std::unique_ptr<MessagePage> page_;
};

TEST_F(MessagesTest, TheHomeSlotBuildsAnEmptyPageThatAsksOnlyWhenEntered) {
  EXPECT_EQ(page_->label().text(), "MESSAGES");
  EXPECT_FALSE(page_->messages);
  EXPECT_FALSE(page_->selected);
  EXPECT_FALSE(page_->load_task);
  EXPECT_FALSE(page_->chart_task);
  EXPECT_TRUE(std::isnan(page_->scene_slot.time));
  EXPECT_FALSE(page_->scene_slot.scene);
  EXPECT_EQ(page_->list_scroll.offset(), 0);
  EXPECT_EQ(page_->content_scroll.offset(), 0);
  EXPECT_FALSE(page_->list_scroll.inverse) << "never drawn";
  EXPECT_TRUE(page_->action_buttons.empty());
  EXPECT_TRUE(api_.requests().empty());
}

TEST_F(MessagesTest, APullPastTheEndAsksForOlderMessagesThanTheLast) {
  api_.route("GET", "/tarvo-api/message/list", [](const tt::RecordedRequest& r) {
    if (r.query.empty())
      return tt::FakeAnswer{200, "[" + message_json(2, "2024-05-02T08:00:00Z") + "," +
                                     message_json(1, "2024-05-01T12:00:00.5Z") + "]"};
    return tt::FakeAnswer{200, "[]"};
  });
  ASSERT_TRUE(page_->enter(h_.state()));
  settle();
  ASSERT_TRUE(page_->messages);
  ASSERT_EQ(page_->messages->size(), 2u);
  EXPECT_EQ((*page_->messages)[1].message.title, "T1");
  draw();

  for (int pull = 0; pull < 2; ++pull) {
    // Setting the flag stands in for the drag; the first update in settle takes it and starts the
    // load.
    page_->list_scroll.y_scroller.pulled_end = true;
    settle();
    EXPECT_FALSE(page_->list_scroll.pulled_end()) << "taken by the update";
  }
  auto asked = api_.requests_to("/tarvo-api/message/list");
  // One request comes from enter and one from each pull. The cursor is the last message's time,
  // written with milliseconds, so .5 becomes .500.
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].query, "");
  EXPECT_EQ(decoded(asked[1].query), "before=2024-05-01T12:00:00.500Z");
  EXPECT_EQ(decoded(asked[2].query), "before=2024-05-01T12:00:00.500Z") << "an empty page changes nothing";
  EXPECT_EQ(page_->messages->size(), 2u);
}

TEST_F(MessagesTest, AFailedFirstLoadShowsItsErrorAndLeavesTheListUnloaded) {
  api_.route("GET", "/tarvo-api/message/list", {500, R"({"error":"busy"})"});
  ASSERT_TRUE(page_->enter(h_.state()));
  settle();
  ASSERT_TRUE(h_.dialog());
  EXPECT_THAT((*h_.dialog())->message, HasSubstr("Failed to load messages."));
  EXPECT_THAT((*h_.dialog())->message, HasSubstr("busy"));
  EXPECT_FALSE(page_->messages);
  draw();
  EXPECT_FALSE(page_->list_scroll.inverse) << "the list is not drawn, so it cannot be pulled";
  settle();
  // The settle above made another update, and the failed load was not tried again.
  EXPECT_EQ(api_.requests_to("/tarvo-api/message/list").size(), 1u);

  // An empty first page is drawn as such.
  entered("[]");
  ASSERT_TRUE(page_->messages);
  EXPECT_TRUE(page_->messages->empty());
}

TEST_F(MessagesTest, OpeningAMessageMovesTheReadMarkOnlyForward) {
  entered("[" + message_json(3, "2024-05-03T00:00:00Z") + "," + message_json(2, "2024-05-02T00:00:00Z") +
          "," + message_json(1, "2024-05-01T00:00:00Z") + "]");
  // The mark starts at the middle message, so the rows cover equal, older and newer. Row 0 is
  // tried last, as moving the mark to 3 May first would make row 1 older rather than equal.
  data::get_data_mut()->message_check_time = support::UtcTime::from_civil(2024, 5, 2);
  struct Case {
    std::size_t row;
    support::UtcTime after;
    bool saved;
  };
  const std::vector<Case> cases{
      {1, support::UtcTime::from_civil(2024, 5, 2), false},  // equal: nothing to save
      {2, support::UtcTime::from_civil(2024, 5, 2), false},  // older
      {0, support::UtcTime::from_civil(2024, 5, 3), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // The file's existence can then only come from this row's tap.
    std::filesystem::remove(data_file());
    draw();
    ASSERT_TRUE(tap((*page_->messages)[c.row].button));
    EXPECT_EQ(page_->selected, c.row);
    EXPECT_EQ(data::get_data()->message_check_time, c.after);
    EXPECT_EQ(std::filesystem::exists(data_file()), c.saved);
  }
  draw();
  ASSERT_TRUE(tap((*page_->messages)[0].button));
  EXPECT_FALSE(page_->selected) << "a second click closes it";
  draw();
  EXPECT_TRUE(page_->action_buttons.empty());
}

TEST_F(MessagesTest, ActionsOpenPagesProfilesOrWriteOneWarning) {
  entered("[" + message_json(1, "2024-05-01T00:00:00Z") + "]");
  struct Case {
    std::string action;
    std::string stderr_line;
  };
  // A malformed action is written to stderr and still counts as handled; "12a" is refused whole
  // and not read as 12.
  const std::vector<Case> warnings{
      {"chart:12a", "invalid chart id: 12a\n"},
      {"user:x", "invalid user id: x\n"},
      {"no colon here", "invalid action: no colon here\n"},
      {"mail:x", "unknown action type: mail\n"},
  };
  for (const Case& c : warnings) {
    SCOPED_TRACE(c.action);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(page_->handle_action(c.action, h_.state()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.stderr_line);
    EXPECT_FALSE(page_->chart_task);
    EXPECT_FALSE(page_->scene_slot.scene);
  }
  // The action is split at its first colon only, so the colons in the address stay in it.
  EXPECT_TRUE(page_->handle_action("url:https://www.tarvo.example/a:b?c=d", h_.state()));
  EXPECT_THAT(h_.opened_urls(), ElementsAre("https://www.tarvo.example/a:b?c=d"));
  EXPECT_FALSE(page_->handle_action("url:mailto:x", h_.state())) << "only web pages open";
  EXPECT_FALSE(page_->handle_action("url:file:///etc/passwd", h_.state()));
  EXPECT_EQ(h_.opened_urls().size(), 1u);

  // Ids are signed, so −5 is a valid one. The page for it is opened at once, but next_scene hands
  // the push over only after a delay, which 0.35 s covers.
  ASSERT_TRUE(page_->handle_action("user:-5", h_.state()));
  EXPECT_THAT(*destinations_.opened, ElementsAre("profile -5"));
  EXPECT_FALSE(pushed(page_->next_scene(h_.state())));
  h_.advance(0.35f);
  EXPECT_TRUE(pushed(page_->next_scene(h_.state())));
}

TEST_F(MessagesTest, ARefusedLinkIsTheTouchsError) {
  entered("[" +
          message_json(1, "2024-05-01T00:00:00Z",
                       R"([{"name":"Mail","action":"url:mailto:x"},{"name":"Go","action":"user:4"}])") +
          "]");
  ASSERT_TRUE(tap((*page_->messages)[0].button));
  draw();
  ASSERT_EQ(page_->action_buttons.size(), 2u);
  ASSERT_TRUE(page_->action_buttons[1].inner.quad);
  // y grows downwards, so a positive difference puts the second button higher.
  EXPECT_NEAR((*page_->action_buttons[0].inner.quad)[0].y - (*page_->action_buttons[1].inner.quad)[0].y,
              0.11f, 1e-4f)
      << "the second button sits 0.11 above the first";
  EXPECT_FALSE(tap(page_->action_buttons[0]));
  EXPECT_TRUE(h_.opened_urls().empty());
  auto go = tap(page_->action_buttons[1]);
  ASSERT_TRUE(go);
  EXPECT_TRUE(*go);
  EXPECT_THAT(*destinations_.opened, ElementsAre("profile 4"));
}

TEST_F(MessagesTest, AChartActionHandsUpTheSongSceneWithTheLocalChart) {
  entered("[" + message_json(1, "2024-05-01T00:00:00Z", R"([{"name":"Play","action":"chart:12"}])") + "]");
  {
    auto d = data::get_data_mut();
    data::LocalChart other, mine;
    other.local_path = "custom/other";
    other.info.id = 99;
    mine.local_path = "custom/twelve";
    mine.info.id = 12;
    mine.mods.bits = engine::config::Mods::FLIP_X;
    // The other chart comes first, so the right one is found only by its id.
    d->charts = {other, mine};
  }
  // The gate holds the answer back, so the request is certainly still running when the next tap
  // comes. It must be released before settle, which would otherwise wait for a chart that never
  // arrives.
  auto gate = std::make_shared<tt::Gate>();
  api_.route("GET", "/tarvo-api/chart/12", [gate](const tt::RecordedRequest&) {
    gate->hold();
    return tt::FakeAnswer{200, tt::chart_record_json(12, "Twelve")};
  });
  ASSERT_TRUE(tap((*page_->messages)[0].button));
  draw();
  ASSERT_TRUE(tap(page_->action_buttons[0]));
  ASSERT_TRUE(page_->chart_task);
  ASSERT_TRUE(gate->wait_for_arrivals(1));
  draw();
  auto ignored = tap((*page_->messages)[0].button);
  ASSERT_TRUE(ignored);
  EXPECT_FALSE(*ignored) << "touches wait for the chart";
  // Row 0 was open, and a tap that got through would have closed it.
  EXPECT_EQ(page_->selected, 0u);
  gate->release();
  settle();
  // Path and mods come from the local chart with id 12; the 2 is FLIP_X.
  EXPECT_THAT(songs_->opened, ElementsAre("Twelve custom/twelve 2 no-entry-path"));
  EXPECT_FALSE(pushed(page_->next_scene(h_.state())));
  h_.advance(0.35f);
  EXPECT_TRUE(pushed(page_->next_scene(h_.state())));

  // A chart the service does not have is the error shown.
  api_.route("GET", "/tarvo-api/chart/13", {404, R"({"error":"entry not found"})"});
  // This returns success because the 404 arrives later, through chart_task, and ends up in the
  // dialog.
  ASSERT_TRUE(page_->handle_action("chart:13", h_.state()));
  settle();
  ASSERT_TRUE(h_.dialog());
  EXPECT_THAT((*h_.dialog())->message, HasSubstr("not found"));
  EXPECT_EQ(songs_->opened.size(), 1u);
}

TEST(MessageTime, TheSubtitleShowsLocalTime) {
  const char* saved = std::getenv("TZ");
  // The value is copied because setenv may invalidate the pointer getenv returned.
  const std::string old = saved ? saved : "";
  // In POSIX notation UTC+2 lies two hours behind UTC, so 12:30:59 becomes 10:30, with the seconds
  // dropped rather than rounded.
  setenv("TZ", "UTC+2", 1);
  tzset();
  EXPECT_EQ(tarvo::page::message::local_time_text(support::UtcTime::from_civil(2024, 5, 1, 12, 30, 59)),
            "2024-05-01 10:30");
  // A TZ that was unset must be unset again, as an empty one is a different setting; tzset then
  // makes the C library read it.
  if (saved)
    setenv("TZ", old.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

}  // namespace
