// The terms gate against the loopback fake service, the confirm dialogs and the refresh
// hint.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/data/data.h"
#include "app/login.h"
#include "app/kit/terms.h"
#include "service/testing/fake_service.h"
#include "app/testing/page_harness.h"
#include "service/testing/service_scope.h"
#include "ui/message.h"
#include "ui/dialog.h"
#include "l10n/global.h"

namespace {

namespace tt = tarvo::testing;
using tarvo::scene::Terms;
using tt::FakeAnswer;
using tt::PageHarness;

constexpr const char* kStamp = "Wed, 21 Oct 2015 07:28:00 GMT";
constexpr const char* kTermsPath = "/tarvo-api/terms/en-US.txt";

// A gate of its own before a fake service of its own that answers the terms file with
// `answer` once `held` lets it go; `stored` is the stored acceptance, and no dialog is up.
struct OwnGate {
  OwnGate(PageHarness& h, FakeAnswer answer, std::optional<std::string> stored)
      : scope(service.service_config()), gate(&h.opener, [] { return support::Result<void>{}; }) {
    auto data = tarvo::data::get_data_mut();
    data->language = "en-US";
    data->terms_modified = std::move(stored);
    service.close_connections();
    service.route("HEAD", kTermsPath, [held = held, answer = std::move(answer)](const tt::RecordedRequest&) {
      held->hold();
      return answer;
    });
    ui::clear_shown_dialog();
  }
  ~OwnGate() { held->release(); }
  std::shared_ptr<tt::Gate> held = std::make_shared<tt::Gate>();
  tt::FakeService service;
  tt::ServiceScope scope;
  Terms gate;
};

class TermsTest : public ::testing::Test {
 protected:
  TermsTest() : scope(api.service_config()) {
    // Nothing here counts connections; closed ones let each fake stop at once.
    api.close_connections();
    l10n::set_preferred_locale(l10n::LanguageIdentifier::parse("en-US"));
    auto data = tarvo::data::get_data_mut();
    data->language = "en-US";
    data->terms_modified.reset();
  }
  ~TermsTest() override {
    ui::clear_shown_dialog();
    auto data = tarvo::data::get_data_mut();
    data->terms_modified.reset();
    data->language.reset();
  }

  void store(std::optional<std::string> stamp) {
    tarvo::data::get_data_mut()->terms_modified = std::move(stamp);
  }
  std::optional<std::string> stored() { return tarvo::data::get_data()->terms_modified; }
  // Waits until the running check of `gate` has ended (its end raised the generation) and
  // its result is in the slot.
  static void wait_check(Terms& gate, std::uint64_t before) {
    ASSERT_TRUE(PageHarness::wait_until([&] { return gate.fetch_done->load() > before; }));
    ASSERT_TRUE(PageHarness::wait_until([&] {
      std::lock_guard lock(gate.task_mutex);
      return !gate.task || gate.task->peek()->has_value();
    }));
  }
  void wait_check(std::uint64_t before) { wait_check(terms, before); }
  // One gate call, then (when it started a check) its end and a second call.
  bool gate_after_check(bool resume_on_accept, bool verify_current) {
    const auto before = terms.fetch_done->load();
    if (tarvo::scene::check_terms(resume_on_accept, verify_current, terms)) return true;
    wait_check(before);
    return tarvo::scene::check_terms(resume_on_accept, verify_current, terms);
  }
  std::optional<std::string> dialog_title() {
    auto d = h.dialog();
    return d ? std::optional<std::string>((*d)->title) : std::nullopt;
  }
  std::string dialog_message() {
    auto d = h.dialog();
    return d ? (*d)->message : std::string();
  }
  // Opens the login dialog with a filled form, lays it out, and gives a tap on its login
  // button.
  std::function<void()> login_button(tarvo::login::Login& login) {
    login.email = "a@b.cd";
    login.pwd = "password1";
    login.open(0);
    EXPECT_TRUE(login.update(0.6f).has_value());
    {
      ui::Ui ui = h.ui();
      login.render(ui, 0.6f);
    }
    const auto& q = *login.login_btn.inner.quad;
    const framework::Vec2 centre{(q[0].x + q[2].x) / 2, (q[0].y + q[2].y) / 2};
    return [&login, centre] {
      for (const auto& touch : PageHarness::tap(centre)) (void)login.touch(touch, 1);
    };
  }
  // The dialog's login button tapped while no check ran: the login waits for the check it
  // started, which one update of the dialog collects once it has ended. The tap again.
  std::function<void()> login_after_check(tarvo::login::Login& login) {
    auto tap_login = login_button(login);
    const auto before = terms.fetch_done->load();
    tap_login();
    EXPECT_EQ(login.pending_action, tarvo::login::PendingAction::Login);
    wait_check(before);
    EXPECT_TRUE(login.update(1).has_value());
    return tap_login;
  }
  bool checking() {
    std::lock_guard lock(terms.task_mutex);
    return terms.task.has_value();
  }
  bool choose(std::int32_t index) {
    bool stays = false;
    ui::with_shown_dialog([&](ui::Dialog& d) { stays = d.listener(d, index); });
    return stays;
  }

  PageHarness h;
  tt::FakeService api;
  tt::ServiceScope scope;
  int saves = 0;
  bool save_fails = false;
  Terms terms{&h.opener, [this]() -> support::Result<void> {
                ++saves;
                if (save_fails) return support::fail("read-only data folder");
                return {};
              }};
};

TEST_F(TermsTest, GateOutcomes) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    FakeAnswer answer;
    bool verify_current;
    bool answer_now;    // the gate's answer once the check has ended
    bool dialog;        // the acceptance dialog is up
    std::string error;  // a cause in the error dialog
    std::optional<std::string> stored_after;
    std::size_t requests;
  };
  using H = std::vector<std::pair<std::string, std::string>>;
  const std::vector<Case> cases = {
      {"first run",
       std::nullopt,
       {200, "", "text/plain", H{{"Last-Modified", kStamp}}},
       true,
       false,
       true,
       "",
       std::nullopt,
       1},
      {"unchanged by 304", kStamp, {304, ""}, true, true, false, "", kStamp, 1},
      {"unchanged by the same stamp",
       kStamp,
       {200, "", "text/plain", H{{"Last-Modified", kStamp}}},
       true,
       true,
       false,
       "",
       kStamp,
       1},
      {"changed",
       "Mon, 01 Jan 2001 00:00:00 GMT",
       {200, "", "text/plain", H{{"Last-Modified", kStamp}}},
       true,
       false,
       true,
       "",
       std::nullopt,
       1},
      {"past acceptance is enough", "old", {500, ""}, false, true, false, "", "old", 0},
      {"no stamp",
       std::nullopt,
       {200, ""},
       true,
       false,
       false,
       "invalid last-modified header",
       std::nullopt,
       1},
      {"non-ASCII stamp",
       std::nullopt,
       {200, "", "text/plain", H{{"Last-Modified", "Wed, 21 Okt 2015 \xc3\xa9"}}},
       true,
       false,
       false,
       "invalid last-modified header",
       std::nullopt,
       1},
      {"server error",
       std::nullopt,
       {500, ""},
       true,
       false,
       false,
       "failed to fetch terms: 500 Internal Server Error",
       std::nullopt,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnGate own(h, c.answer, c.stored);
    auto& service = own.service;
    auto& gate = own.gate;
    const auto before = gate.fetch_done->load();
    bool answer = tarvo::scene::check_terms(true, c.verify_current, gate);
    if (!answer) {
      EXPECT_TRUE(ui::is_loading_shown());
      // The answer is held, so the check is still running when the gate is asked again.
      EXPECT_FALSE(tarvo::scene::check_terms(true, c.verify_current, gate));  // starts nothing more
      own.held->release();
      wait_check(gate, before);
      if (HasFatalFailure()) return;
      answer = tarvo::scene::check_terms(true, c.verify_current, gate);
    }
    EXPECT_EQ(answer, c.answer_now);
    EXPECT_EQ(service.requests_to(kTermsPath).size(), c.requests);
    EXPECT_EQ(stored(), c.stored_after);
    EXPECT_EQ(dialog_title() == std::optional<std::string>("ToS & Privacy Policy"), c.dialog);
    if (!c.error.empty()) {
      EXPECT_EQ(dialog_message().find("Failed to fetch Terms of Service and Privacy Policy."), 0u)
          << dialog_message();
      EXPECT_NE(dialog_message().find("failed to fetch terms"), std::string::npos);
      EXPECT_NE(dialog_message().find(c.error), std::string::npos) << dialog_message();
    }
    if (c.answer_now && c.verify_current) {
      EXPECT_TRUE(gate.verified.load());
    }
    if (c.dialog) {
      // Accept stores the stamp; the gate then answers true and lets the action resume.
      EXPECT_FALSE(choose(1));
      EXPECT_EQ(stored(), std::optional<std::string>(kStamp));
      EXPECT_TRUE(gate.resume->load());
      EXPECT_TRUE(tarvo::scene::check_terms(true, true, gate));
    }
  }
}

TEST_F(TermsTest, StampGoesOutAsIfModifiedSince) {
  api.route("HEAD", kTermsPath, FakeAnswer{304, ""});
  store(kStamp);
  EXPECT_TRUE(gate_after_check(true, true));
  const auto sent = api.requests_to(kTermsPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "HEAD");
  EXPECT_EQ(sent[0].header("if-modified-since"), std::optional<std::string>(kStamp));
}

TEST_F(TermsTest, EachReaderSeesAFinishedCheckOnce) {
  api.route("HEAD", kTermsPath, FakeAnswer{304, ""});
  struct Reader {
    std::uint64_t seen = 0;
    bool fresh(const Terms& t) {
      const auto now = t.fetch_done->load();
      return std::exchange(seen, now) != now;
    }
  } home, library;
  EXPECT_FALSE(home.fresh(terms));
  EXPECT_FALSE(library.fresh(terms));
  store(kStamp);
  EXPECT_TRUE(gate_after_check(true, true));
  EXPECT_TRUE(home.fresh(terms));
  EXPECT_TRUE(library.fresh(terms));
  EXPECT_FALSE(home.fresh(terms));
  EXPECT_FALSE(library.fresh(terms));
}

TEST_F(TermsTest, ControlCharacterInTheStoredStampFailsBeforeAnyRequest) {
  store(std::string("Wed,\x01 21 Oct"));
  EXPECT_FALSE(gate_after_check(true, true));
  EXPECT_TRUE(api.requests().empty());
  EXPECT_NE(dialog_message().find("invalid header value"), std::string::npos) << dialog_message();
}

TEST_F(TermsTest, LanguageOutsideTheLocalesAsksForTheInterfaceLocale) {
  l10n::set_preferred_locale(l10n::LanguageIdentifier::parse("de-DE"));
  tarvo::data::get_data_mut()->language = "x";
  EXPECT_EQ(tarvo::scene::terms_path(), "/terms/de-DE.txt");
  api.route("HEAD", "/tarvo-api/terms/de-DE.txt", FakeAnswer{304, ""});
  store(kStamp);
  EXPECT_TRUE(gate_after_check(true, true));
  EXPECT_EQ(api.requests_to("/tarvo-api/terms/de-DE.txt").size(), 1u);
  tarvo::data::get_data_mut()->language = "ja-JP";
  EXPECT_EQ(tarvo::scene::terms_path(), "/terms/ja-JP.txt");
}

TEST_F(TermsTest, ChangedTermsClearTheAcceptanceAndDenyKeepsItEmpty) {
  api.route("HEAD", kTermsPath, FakeAnswer{200, "", "text/plain", {{"Last-Modified", kStamp}}});
  store("Mon, 01 Jan 2001 00:00:00 GMT");
  EXPECT_FALSE(gate_after_check(false, true));
  EXPECT_EQ(stored(), std::nullopt);  // cleared and saved before the player decides
  EXPECT_EQ(saves, 1);
  EXPECT_FALSE(choose(0));
  const auto toasts = h.toasts();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].text, "You must accept to use Tarvo's online services.");
  EXPECT_EQ(toasts[0].kind, ui::MessageKind::Warn);
  EXPECT_FLOAT_EQ(toasts[0].end - toasts[0].start, 2.0f);
  EXPECT_EQ(stored(), std::nullopt);
  EXPECT_TRUE(choose(-1));  // a tap beside the buttons keeps it open
  // The next gate call asks again.
  ui::clear_shown_dialog();
  EXPECT_FALSE(tarvo::scene::check_terms(false, true, terms));
  EXPECT_TRUE(dialog_title().has_value());
  EXPECT_EQ(api.requests_to(kTermsPath).size(), 1u);
  // Accepting without resume leaves the resume flag alone.
  EXPECT_FALSE(choose(1));
  EXPECT_FALSE(terms.resume->load());
}

TEST_F(TermsTest, FailedSavesAreLoggedAndTheAnswersStand) {
  save_fails = true;
  api.route("HEAD", kTermsPath, FakeAnswer{200, "", "text/plain", {{"Last-Modified", kStamp}}});
  store("Mon, 01 Jan 2001 00:00:00 GMT");
  EXPECT_FALSE(gate_after_check(true, true));
  EXPECT_TRUE(h.log.contains(tarvo_log::Level::Warn, "failed to save terms state: read-only data folder"));
  EXPECT_EQ(stored(), std::nullopt);
  h.log.clear();
  EXPECT_FALSE(choose(1));
  EXPECT_TRUE(h.log.contains(tarvo_log::Level::Warn, "failed to save terms state"));
  EXPECT_EQ(stored(), std::optional<std::string>(kStamp));
  EXPECT_TRUE(tarvo::scene::check_terms(true, true, terms));
}

TEST_F(TermsTest, LinksOpenTheWebSitePages) {
  api.route("HEAD", kTermsPath, FakeAnswer{200, "", "text/plain", {{"Last-Modified", kStamp}}});
  EXPECT_FALSE(gate_after_check(true, true));
  ui::with_shown_dialog([](ui::Dialog& d) {
    ASSERT_EQ(d.links.size(), 2u);
    EXPECT_EQ(d.links[0].label, "Terms of Service");
    EXPECT_EQ(d.links[1].label, "Privacy Policy");
    d.link_listener(0);
    d.link_listener(1);
  });
  const std::string web = api.origin() + "/web";
  EXPECT_EQ(h.opened_urls(), (std::vector<std::string>{web + "/terms-of-use", web + "/privacy-policy"}));
  EXPECT_TRUE(dialog_title().has_value());  // a link leaves the dialog open
  EXPECT_EQ(tarvo::client::ServiceConfig::built_in().web_base_url, "https://www.tarvo.example");
}

TEST_F(TermsTest, ConfirmDialogs) {
  struct Case {
    std::int32_t index;
    bool set;
  };
  for (const Case& c : {Case{1, true}, Case{0, false}, Case{-1, false}}) {
    SCOPED_TRACE(c.index);
    auto flag = std::make_shared<std::atomic<bool>>(false);
    tarvo::scene::confirm_dialog("Title", "Body", flag);
    auto d = h.dialog();
    ASSERT_TRUE(d);
    EXPECT_EQ((*d)->buttons, (std::vector<std::string>{"Cancel", "Confirm"}));
    EXPECT_FALSE(choose(c.index));
    EXPECT_EQ(flag->load(), c.set);
  }
  auto flag = std::make_shared<std::atomic<bool>>(false);
  tarvo::scene::confirm_delete(flag);
  EXPECT_EQ(dialog_title(), std::optional<std::string>("Delete"));
  EXPECT_EQ(dialog_message(), "This action is irreversable.  Press \"Confirm\" to continue.");
  EXPECT_FALSE(choose(1));
  EXPECT_TRUE(flag->load());
}

TEST_F(TermsTest, RefreshHint) {
  struct Case {
    float pull;
    float alpha;
    float y;  // of the text's top edge
  };
  const std::vector<Case> cases = {
      {0, 0, -0.2f}, {-0.165f, 0.4f, -0.165f}, {-0.33f, 0.8f, -0.13f}, {-1, 0.8f, -0.13f}};
  std::optional<float> top_at_zero;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pull);
    h.reset_batch();
    {
      ui::Ui ui = h.ui();
      tarvo::scene::render_release_to_refresh(ui, 0, c.pull);
    }
    float alpha = 0, top = 10;
    for (const auto& v : h.batched()) {
      alpha = std::max(alpha, v.color[3] / 255.0f);
      top = std::min(top, v.position[1]);
    }
    EXPECT_NEAR(alpha, c.alpha, 0.01f);
    if (c.alpha == 0) continue;
    if (!top_at_zero) top_at_zero = top - (c.y + 0.2f);
    // The glyphs' tops lie a fixed distance below the text's top edge.
    EXPECT_NEAR(top - *top_at_zero, c.y + 0.2f, 1e-4f);
  }
}

// The login dialog behind the real gate: the first login tap starts the check, the next
// opens the terms, and accepting lets the waiting login go on.
TEST_F(TermsTest, LoginWaitsForTheTerms) {
  api.route("HEAD", kTermsPath, FakeAnswer{200, "", "text/plain", {{"Last-Modified", kStamp}}});
  api.route("POST", "/tarvo-api/login", FakeAnswer{500, R"({"error":"not today"})"});
  auto gate = std::make_shared<tarvo::scene::LoginTerms>(terms);
  tarvo::login::Login login(gate);
  const auto tap_login = login_after_check(login);
  tap_login();
  ASSERT_EQ(dialog_title(), std::optional<std::string>("ToS & Privacy Policy"));
  EXPECT_TRUE(api.requests_to("/tarvo-api/login").empty());
  EXPECT_FALSE(choose(1));
  ui::clear_shown_dialog();
  ASSERT_TRUE(login.update(1.1f).has_value());
  EXPECT_EQ(login.pending_action, tarvo::login::PendingAction::None);
  EXPECT_TRUE(login.task.has_value());
  EXPECT_TRUE(PageHarness::wait_until([&] { return !api.requests_to("/tarvo-api/login").empty(); }));
  for (int i = 0; i < 400 && login.task; ++i) {
    (void)login.update(2);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// The check behind a waiting login fails: its error is told once, the login stops waiting
// (a later confirmation does not start it unasked), and no other check starts by itself.
TEST_F(TermsTest, AFailedCheckDropsTheWaitingLogin) {
  api.route("HEAD", kTermsPath, FakeAnswer{500, ""});
  auto gate = std::make_shared<tarvo::scene::LoginTerms>(terms);
  tarvo::login::Login login(gate);
  const auto tap_login = login_after_check(login);
  EXPECT_EQ(login.pending_action, tarvo::login::PendingAction::None);
  EXPECT_EQ(dialog_message().find("Failed to fetch Terms of Service and Privacy Policy."), 0u)
      << dialog_message();
  EXPECT_EQ(terms.failures, 1u);
  terms.resume->store(true);
  ASSERT_TRUE(login.update(1.1f).has_value());
  EXPECT_FALSE(login.task) << "a login nobody asked for again";
  EXPECT_FALSE(checking());
  EXPECT_EQ(api.requests_to(kTermsPath).size(), 1u);
}

// Asking the gate again once a check has ended collects it, opens the acceptance dialog for
// new terms, and never starts another check: a failure stays told once until the next ask.
TEST_F(TermsTest, AskingAgainAfterACheckStartsNone) {
  struct Case {
    const char* name;
    FakeAnswer answer;
    const char* dialog;  // the start of the dialog's title or message
  };
  const std::vector<Case> cases = {
      {"failed", {500, ""}, "Failed to fetch Terms of Service and Privacy Policy."},
      {"new terms", {200, "", "text/plain", {{"Last-Modified", kStamp}}}, "ToS & Privacy Policy"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnGate own(h, c.answer, std::nullopt);
    own.held->release();
    auto& service = own.service;
    auto& gate = own.gate;
    const auto before = gate.fetch_done->load();
    EXPECT_FALSE(tarvo::scene::check_terms(true, true, gate));
    ASSERT_TRUE(PageHarness::wait_until([&] { return gate.fetch_done->load() > before; }));
    ASSERT_TRUE(PageHarness::wait_until([&] { return tarvo::scene::recheck_terms(true, gate); }));
    const std::string shown = dialog_title().value_or("") + "|" + dialog_message();
    EXPECT_NE(shown.find(c.dialog), std::string::npos) << shown;
    ui::clear_shown_dialog();
    EXPECT_TRUE(tarvo::scene::recheck_terms(true, gate));
    EXPECT_TRUE(tarvo::scene::recheck_terms(true, gate));
    EXPECT_FALSE(gate.task.has_value());
    EXPECT_EQ(service.requests_to(kTermsPath).size(), 1u);
    EXPECT_EQ(dialog_title().has_value(), std::string_view(c.name) == "new terms")
        << "new terms are asked for at every ask; a failure is told once";
  }
}

}  // namespace
