/*
 * Drives a FriendsPage, made through the home page's destination function, against a fake service
 * and checks what it requests, keeps and shows. The fixture gives the routes fixed JSON answers,
 * and a test replaces a route before the step that should meet the new answer. Requests run as
 * tasks: a test starts one by entering, tapping or returning typed text, then settles, which
 * updates the page until its task slots are empty. Taps aim at the quads that buttons recorded
 * when drawn, so a draw has to come first. Fades and refresh intervals are passed by advancing the
 * harness clock.
 */
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "service/data/data.h"
#include "app/page/friends.h"
#include "service/testing/fake_service.h"
#include "app/testing/home_destinations.h"
#include "app/testing/page_harness.h"
#include "service/testing/service_scope.h"
#include "ui/input.h"

namespace {

namespace tt = tarvo::testing;
using tarvo::page::friends::FriendsPage;
using testing::ElementsAre;
using testing::HasSubstr;

// Kept for the effect of its initialiser, which runs before any test body does.
const auto* const kNullUiAudio = ui::testing::register_null_ui_audio();

bool pushed(play::scene::NextScene next) { return std::holds_alternative<play::scene::next::Push>(next); }

class FriendsTest : public testing::Test {
 protected:
  FriendsTest() : scope_(api_.service_config()) {
    auto made = tarvo::page::home::friends_page_destination(
        std::make_shared<tarvo::icons::Icons>(), destinations_.only({"profile"}).profile)(h_.state());
    EXPECT_TRUE(made);
    // The destination yields an owning pointer to a more general type. release() hands that
    // ownership to page_, and the cast recovers the concrete page whose fields the tests read.
    page_.reset(dynamic_cast<FriendsPage*>(made->release()));
    // The ids come back in the expectations: 5 and 6 are friends whose chat or profile is opened,
    // 3 is the player whose request is answered.
    lists(R"([{"id":5,"name":"Bo","status":""},{"id":6,"name":"Cy","status":"away"}])",
          R"([{"id":3,"name":"Ann"}])");
    api_.route("GET", "/tarvo-api/dm/list", {200, "[]"});
    api_.route("POST", "/tarvo-api/friend/respond", {200, "{}"});
    api_.route("POST", "/tarvo-api/dm/send", {200, "{}"});
    api_.route("GET", "/tarvo-api/dm/conversation/5",
               {200, R"([{"id":1,"from_id":5,"to_id":1,"content":"hi","time":"t"}])"});
  }

  // Changes only what the service will answer. The page sees it at its next load, so call this
  // before entering.
  void lists(const std::string& friends, const std::string& requests) {
    api_.route("GET", "/tarvo-api/friend/list", {200, friends});
    api_.route("GET", "/tarvo-api/friend/requests", {200, requests});
  }
  void draw() {
    auto ui = h_.ui();
    ASSERT_TRUE(page_->render(ui, h_.state()));
  }
  // Each poll runs one update before it looks at the slots, so a task started by that very update
  // is waited for too. Do not call it while a gate holds an answer: the slot would stay full until
  // the wait gives up.
  void settle() {
    ASSERT_TRUE(tt::PageHarness::wait_until([&] {
      EXPECT_TRUE(page_->update(h_.state()));
      return !page_->list_task && !page_->action_task && !page_->chat_task;
    }));
  }
  // Entered, past the fade-in, the lists taken and drawn.
  void entered() {
    ASSERT_TRUE(page_->enter(h_.state()));
    settle();
    h_.advance(0.4f);
    draw();
    draw();
  }
  // Needs a button that has been drawn and is in view; otherwise the check fails and nothing is
  // touched. The result is what the page said to the last touch, the release, and it can be true
  // although the tap had no effect.
  bool tap(const ui::ShadowButton& b) {
    EXPECT_TRUE(b.inner.quad);
    if (!b.inner.quad) return false;
    const auto& q = *b.inner.quad;
    bool taken = false;
    // The middle of two opposite corners is the quad's centre.
    for (auto& touch : h_.tap({(q[0].x + q[2].x) / 2, (q[0].y + q[2].y) / 2})) {
      auto r = page_->touch(touch, h_.state());
      EXPECT_TRUE(r);
      taken = r && *r;
    }
    return taken;
  }
  // The page's own requests (the user cache asks for the avatars on its own).
  std::vector<std::string> paths() const {
    std::vector<std::string> out;
    for (const auto& r : api_.requests())
      if (!r.path.starts_with("/tarvo-api/user/")) out.push_back(r.method + " " + r.path);
    return out;
  }
  // Tests read back() of this as the latest request, so the order of arrival matters.
  std::vector<std::string> bodies(const std::string& path) {
    std::vector<std::string> out;
    for (const auto& r : api_.requests_to(path)) out.push_back(r.body);
    return out;
  }

  // Declaration order matters. scope_ is built from api_'s configuration, so api_ comes first;
  // page_ comes last and is therefore destroyed first, while the service, the scope and the
  // harness still exist.
  tt::PageHarness h_;
  tt::FakeService api_;
  tt::ServiceScope scope_;
  tt::RecordingDestinations destinations_;
  std::unique_ptr<FriendsPage> page_;
};

// As the home page's slot builds it: nothing asked before it is entered.
TEST_F(FriendsTest, ANewPageStartsEmptyAndAsksOnlyWhenEntered) {
  EXPECT_FALSE(page_->list_task);
  EXPECT_FALSE(page_->action_task);
  EXPECT_FALSE(page_->chat);
  EXPECT_TRUE(page_->friends.empty() && page_->requests.empty() && page_->conversations.empty());
  EXPECT_TRUE(std::isnan(page_->scene_slot.time));
  // Minus infinity lies further back than any interval, so a newly opened chat need not wait for
  // its first load.
  EXPECT_TRUE(std::isinf(page_->last_chat_refresh) && page_->last_chat_refresh < 0);
  EXPECT_TRUE(api_.requests().empty());
}

TEST_F(FriendsTest, ListsLoadInTurnAndTheFirstFailureStopsThem) {
  entered();
  EXPECT_THAT(paths(), ElementsAre("GET /tarvo-api/friend/list", "GET /tarvo-api/friend/requests",
                                   "GET /tarvo-api/dm/list"));
  ASSERT_EQ(page_->friends.size(), 2u);
  EXPECT_EQ(page_->friends[1].user.name, "Cy");
  ASSERT_EQ(page_->requests.size(), 1u);
  EXPECT_EQ(page_->label().text(), "Friends");

  api_.route("GET", "/tarvo-api/friend/requests", {500, R"({"error":"down"})"});
  ASSERT_TRUE(page_->enter(h_.state()));
  settle();
  // The one request is from the first load. The second load asked for friends, failed on the
  // requests and never got to the conversations.
  EXPECT_EQ(api_.requests_to("/tarvo-api/dm/list").size(), 1u) << "not asked after the failure";
  EXPECT_EQ(page_->friends.size(), 2u) << "the lists stay";
  ASSERT_TRUE(h_.dialog());
  EXPECT_THAT((*h_.dialog())->message, HasSubstr("down"));
}

TEST_F(FriendsTest, TapsDuringTheFadeInDoNothing) {
  // entered() would not do here, as it advances the clock past the fade-in.
  ASSERT_TRUE(page_->enter(h_.state()));
  settle();
  draw();
  // The page takes the tap, yet no answer is started.
  EXPECT_TRUE(tap(page_->requests[0].primary_btn));
  EXPECT_FALSE(page_->action_task);
}

TEST_F(FriendsTest, AnswersToRequestsAreSentAndReloadTheLists) {
  entered();
  struct Case {
    bool accept;
    std::string body;
  };
  for (const Case& c :
       {Case{true, R"({"user_id":3,"accept":true})"}, Case{false, R"({"user_id":3,"accept":false})"}}) {
    SCOPED_TRACE(c.body);
    // Counted afresh for each case because every answer adds a load: 1 becomes 2 after accepting,
    // 2 becomes 3 after refusing.
    const auto loads = api_.requests_to("/tarvo-api/friend/list").size();
    ASSERT_TRUE(tap(c.accept ? page_->requests[0].primary_btn : page_->requests[0].secondary_btn));
    settle();
    EXPECT_EQ(bodies("/tarvo-api/friend/respond").back(), c.body);
    EXPECT_EQ(api_.requests_to("/tarvo-api/friend/list").size(), loads + 1);
    // The lists were just reloaded, so the rows have to be drawn again before the next case can
    // tap one.
    draw();
  }
}

TEST_F(FriendsTest, ASecondAnswerWhileOneRunsIsNotSent) {
  entered();
  auto gate = std::make_shared<tt::Gate>();
  // The handler holds its own reference to the gate and blocks in the service until the test
  // releases it, which keeps the first answer running.
  api_.route("POST", "/tarvo-api/friend/respond", [gate](const tt::RecordedRequest&) {
    gate->hold();
    return tt::FakeAnswer{403, R"({"error":"refused"})"};
  });
  ASSERT_TRUE(tap(page_->requests[0].primary_btn));
  // Makes sure that the first request is really under way before the second button is tapped.
  ASSERT_TRUE(gate->wait_for_arrivals(1));
  EXPECT_TRUE(tap(page_->requests[0].secondary_btn));
  gate->release();
  settle();
  EXPECT_THAT(bodies("/tarvo-api/friend/respond"), ElementsAre(R"({"user_id":3,"accept":true})"));
  ASSERT_TRUE(h_.dialog()) << "the first answer's failure is shown";
  EXPECT_THAT((*h_.dialog())->message, HasSubstr("refused"));
}

TEST_F(FriendsTest, AConversationOpensRefreshesAndTakesOnlyItsPeersMessages) {
  entered();
  ASSERT_TRUE(tap(page_->friends[0].primary_btn));
  ASSERT_TRUE(page_->chat);
  EXPECT_EQ(page_->chat->id, 5);
  EXPECT_TRUE(api_.requests_to("/tarvo-api/dm/conversation/5").empty()) << "asked in the next update";
  settle();
  ASSERT_EQ(page_->chat_messages.size(), 1u);
  EXPECT_EQ(page_->chat_messages[0].content, "hi");

  // Brackets the refresh interval: at 7.9 s after the first load nothing new is asked, at 8.1 s a
  // second request goes out.
  h_.advance(7.9f);
  settle();
  EXPECT_EQ(api_.requests_to("/tarvo-api/dm/conversation/5").size(), 1u);
  h_.advance(0.2f);
  settle();
  EXPECT_EQ(api_.requests_to("/tarvo-api/dm/conversation/5").size(), 2u);

  // A conversation that arrives after the player went back and opened another is dropped.
  auto gate = std::make_shared<tt::Gate>();
  api_.route("GET", "/tarvo-api/dm/conversation/5", [gate](const tt::RecordedRequest&) {
    gate->hold();
    return tt::FakeAnswer{200, R"([{"id":2,"from_id":5,"to_id":1,"content":"late","time":"t"}])"};
  });
  api_.route("GET", "/tarvo-api/dm/conversation/6", {200, "[]"});
  h_.advance(8.1f);
  // A single update starts the refresh. settle() would wait for an answer that the gate is holding
  // back.
  ASSERT_TRUE(page_->update(h_.state()));
  ASSERT_TRUE(gate->wait_for_arrivals(1));
  draw();
  ASSERT_TRUE(tap(page_->back_btn));
  EXPECT_TRUE(page_->chat_messages.empty());
  draw();
  ASSERT_TRUE(tap(page_->friends[1].primary_btn));
  gate->release();
  settle();
  h_.advance(0.1f);
  settle();
  EXPECT_EQ(page_->chat->id, 6);
  // Conversation 6 answers with an empty list, so a message here could only be the late one from
  // 5.
  EXPECT_TRUE(page_->chat_messages.empty());
  EXPECT_EQ(api_.requests_to("/tarvo-api/dm/conversation/6").size(), 1u);
}

TEST_F(FriendsTest, AFailedSendKeepsItsTextForTheNextTry) {
  entered();
  ASSERT_TRUE(tap(page_->friends[0].primary_btn));
  settle();
  draw();
  api_.route("POST", "/tarvo-api/dm/send", {500, R"({"error":"later"})"});
  // Stands in for the player finishing the text field; the page picks the text up in its next
  // update.
  ui::return_input(tarvo::page::friends::kMessageRequest, "héllo \"you\"");
  settle();
  // The quotes are escaped in the JSON body and é goes out as it is, while unsent_text below keeps
  // the text as typed.
  EXPECT_THAT(bodies("/tarvo-api/dm/send"), ElementsAre(R"({"to_id":5,"content":"héllo \"you\""})"));
  EXPECT_EQ(page_->unsent_text, "héllo \"you\"");
  // Removes the failure's dialog, so that the last check of this test speaks for the second send
  // alone.
  ui::clear_shown_dialog();

  api_.route("POST", "/tarvo-api/dm/send", {200, "{}"});
  ui::return_input(tarvo::page::friends::kMessageRequest, "again");
  settle();
  EXPECT_EQ(bodies("/tarvo-api/dm/send").back(), R"({"to_id":5,"content":"again"})");
  EXPECT_EQ(page_->unsent_text, "");
  EXPECT_FALSE(h_.dialog());
}

TEST_F(FriendsTest, MessageTextsWithoutAnOpenChatOrForOthers) {
  entered();
  ui::return_input(tarvo::page::friends::kMessageRequest, "nobody hears");
  ASSERT_TRUE(page_->update(h_.state()));
  EXPECT_FALSE(page_->action_task);
  EXPECT_FALSE(ui::take_input()) << "dropped";

  // Text under another id belongs to some other page, so it must still be there to take after this
  // page's update.
  ui::return_input("other_page", "text");
  ASSERT_TRUE(page_->update(h_.state()));
  auto back = ui::take_input();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->first, "other_page");
  EXPECT_TRUE(api_.requests_to("/tarvo-api/dm/send").empty());
}

TEST_F(FriendsTest, ProfileOpensAfterTheFade) {
  entered();
  ASSERT_TRUE(tap(page_->friends[1].secondary_btn));
  EXPECT_THAT(*destinations_.opened, ElementsAre("profile 6"));
  EXPECT_FALSE(page_->chat);
  // The destination is recorded at the tap, but the scene is handed over only once the fade-out
  // has passed.
  EXPECT_FALSE(pushed(page_->next_scene(h_.state())));
  h_.advance(0.36f);
  EXPECT_TRUE(pushed(page_->next_scene(h_.state())));
}

// The widths follow 0.02 + 0.016 per character, capped at 0.7 of the given width. Five characters
// give 0.1 and three give 0.068. Counting bytes would fail here: "héllo" has six and would give
// 0.116. A hundred characters would reach 1.62 and are cut to 0.7.
TEST(FriendsBubble, WidthCountsScalarValuesUpToSevenTenths) {
  struct Case {
    std::string content;
    float width;
  };
  for (const Case& c : {Case{"", 0.02f}, Case{"hello", 0.1f}, Case{"héllo", 0.1f}, Case{"日本語", 0.068f},
                        Case{std::string(100, 'x'), 0.7f}}) {
    SCOPED_TRACE(c.content);
    EXPECT_NEAR(tarvo::page::friends::bubble_width(c.content, 1.0f), c.width, 1e-5f);
  }
}

// A long list draws only the rows in view; a row scrolled out takes no tap where it was.
TEST_F(FriendsTest, RowsScrolledOutOfViewTakeNoTaps) {
  std::string many;
  // Doubled braces are literal ones in a format string. The comma goes before every element but
  // the first, and the ids run from 100 to 139.
  for (int i = 0; i < 40; ++i) many += fmt::format(R"({}{{"id":{},"name":"F{}"}})", i ? "," : "", 100 + i, i);
  lists("[" + many + "]", "[]");
  entered();
  ASSERT_TRUE(page_->friends[0].secondary_btn.inner.quad);
  EXPECT_FALSE(page_->friends[39].secondary_btn.inner.quad) << "below the view";
  // Copied before scrolling, because the test needs the place where the row used to be.
  const auto q = *page_->friends[0].secondary_btn.inner.quad;
  page_->scroll.y_scroller.offset = 3;
  draw();
  // Touches the page directly, since the tap helper insists on a button that has a quad.
  for (auto& touch : h_.tap({(q[0].x + q[2].x) / 2, (q[0].y + q[2].y) / 2}))
    ASSERT_TRUE(page_->touch(touch, h_.state()));
  EXPECT_TRUE(destinations_.opened->empty());
}

}  // namespace
