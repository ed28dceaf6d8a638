// The update check: which offers are shown, the dialog's buttons, and the download with
// its hand-over to the installer.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "fixture.h"
#include "support/sha256.h"

namespace hometest {
namespace {

// The digest goes into the JSON as it is given: the default becomes a JSON null, and a real digest
// has to bring its own quotes. An empty url selects the default address.
std::string offer(const std::string& version, const std::string& sha256 = "null",
                  const std::string& url = "") {
  return fmt::format(
      R"({{"version":"{}","date":"2026-03-04","description":"Faster","url":"{}","sha256":{}}})", version,
      url.empty() ? "https://dl.example/tarvo" : url, sha256);
}

class UpdateCheck : public HomeTest {
 public:
  // Only the folder is made; the program file that env() names inside it is not created here.
  UpdateCheck() { std::filesystem::create_directories(h.root_dir / "bin"); }
  // Keeps the environment of HomeTest and changes only the program path, which puts the
  // installer's target under the harness's root.
  home::HomeEnv env() {
    home::HomeEnv e = HomeTest::env();
    e.installer.exe = h.root_dir / "bin/tarvo";
    return e;
  }
  // The page over a check that meets `answer`, updated until the check was taken.
  void check(tt::FakeAnswer answer) {
    // Routing the same path again replaces its answer, which lets one test call check() several
    // times with different offers.
    api.route("GET", "/tarvo-api/check-update", answer);
    home::StartupJobs jobs;
    jobs.update.emplace(home::check_update("none"));
    page = std::make_unique<home::HomePage>(fake_icons(), std::make_unique<tarvo::login::Login>(gate),
                                            dest.all(), std::move(jobs), tarvo::data::StartupNotes{}, env());
    // A timeout here returns from this helper only; the calling test goes on to its own
    // expectations.
    ASSERT_TRUE(frames_until([&] { return !page->update_task; }));
  }
};

// An offer is shown when no version is ignored or when it ranks strictly above the ignored one.
// The order is that of semantic versions, extended so that build metadata counts too:
// 1.2.0+build.1 is offered over an ignored 1.2.0.
TEST_F(UpdateCheck, AnOfferIsShownUnlessTheIgnoredVersionIsNotLower) {
  struct Case {
    std::optional<std::string> ignored;
    std::string offered;
    bool shown;
  };
  const std::vector<Case> cases = {
      {std::nullopt, "1.0.0", true},
      {"1.2.0", "1.2.0", false},
      {"1.2.0-beta", "1.2.0", true},  // a release ranks above its pre-release
      {"1.2.0", "1.2.0-beta", false},
      {"1.2.0-alpha.2", "1.2.0-alpha.10", true},     // numeric identifiers as numbers
      {"1.2.0-alpha.10", "1.2.0-alpha.beta", true},  // numeric below alphanumeric
      {"1.2.0-alpha", "1.2.0-alpha.1", true},        // a prefix ranks lower
      {"1.2.0", "1.2.0+build.1", true},              // build metadata counts; none ranks lowest
      {"1.2.0+build.2", "1.2.0+build.1", false},
      {"1.3.0", "1.2.9", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offered + " over " + c.ignored.value_or("nothing"));
    ui::clear_shown_dialog();
    // Has to be stored before check(), which returns only once the page has already decided about
    // the offer.
    tarvo::data::get_data_mut()->ignored_version =
        c.ignored ? std::optional(*support::SemVer::from_text(*c.ignored)) : std::nullopt;
    check({200, offer(c.offered)});
    EXPECT_EQ(dialog_title(), c.shown ? std::optional("v" + c.offered + " Update") : std::nullopt);
    if (c.shown) {
      EXPECT_EQ(dialog_message(), "Date: 2026-03-04\nDescription: Faster");
    }
  }
  const auto sent = api.requests_to("/tarvo-api/check-update");
  ASSERT_FALSE(sent.empty());
  // The flavor is the argument that check() gave to check_update.
  EXPECT_EQ(sent[0].query, "version=0.8.4&flavor=none");
}

// A null answer and a failed request look the same to the player. Only the log tells them apart,
// so the missing warning is tested before the second check writes one.
TEST_F(UpdateCheck, NoOfferAndAFailedCheckShowNothing) {
  check({200, "null"});
  EXPECT_FALSE(dialog_title());
  EXPECT_FALSE(h.log.contains(tarvo_log::Level::Warn, "fail to check update"));
  check({500, "down", "text/plain"});
  EXPECT_FALSE(dialog_title());
  EXPECT_TRUE(h.log.contains(tarvo_log::Level::Warn, "fail to check update"));
}

TEST_F(UpdateCheck, IgnoreStoresTheVersionAndViewOpensTheAddress) {
  check({200, offer("2.0.0")});
  answer_dialog(1);
  // The button stores the version by itself: no frame runs between the answer and this line.
  EXPECT_EQ(tarvo::data::get_data()->ignored_version, support::SemVer::from_text("2.0.0").value());

  // Must rank above the 2.0.0 just ignored, or there would be no dialog to answer.
  check({200, offer("2.1.0")});
  answer_dialog(2);
  frame();
  EXPECT_EQ(h.opened_urls(), std::vector<std::string>{"https://dl.example/tarvo"});
  // Automatic updates are not switched on in this test, so the button opens the address and
  // downloads nothing.
  EXPECT_FALSE(page->download_task);

  // Cancel does nothing.
  check({200, offer("2.2.0")});
  answer_dialog(0);
  frame();
  EXPECT_EQ(h.opened_urls().size(), 1u);
  EXPECT_EQ(tarvo::data::get_data()->ignored_version, support::SemVer::from_text("2.0.0").value());
}

// Both rounds fetch the same bytes from the same route and differ only in the digest of the offer,
// so the digest alone decides between refusal and installation.
TEST_F(UpdateCheck, AutomaticUpdatesRefuseAPackageWithoutDigestAndInstallAChecked) {
  tarvo::data::get_data_mut()->config.auto_update = true;
  const std::string package =
      "\x7f"
      "ELF the new program";
  // The first package is held until the download is seen running: the frame that starts
  // it also takes its result, which on a busy machine could already be there.
  auto gate = std::make_shared<tt::Gate>();
  // The handler holds its own share of the gate. Once released the gate stays open, so the second
  // download passes without another release.
  api.route("GET", "/pkg", [gate, package](const tt::RecordedRequest&) {
    gate->hold();
    return tt::FakeAnswer(200, package, "application/octet-stream");
  });
  const std::string url = api.origin() + "/pkg";

  check({200, offer("3.0.0", "null", url)});
  answer_dialog(2);
  frame();
  ASSERT_TRUE(page->download_task);
  gate->release();
  ASSERT_TRUE(frames_until([&] { return !page->download_task; }));
  ASSERT_TRUE(dialog_message());
  EXPECT_TRUE(dialog_message()->starts_with("Failed to download the update")) << *dialog_message();
  // The refusal comes before the hand-over: no program was started and the page did not ask to
  // exit.
  EXPECT_TRUE(starter.started.empty());
  EXPECT_EQ(exits, 0);

  ui::clear_shown_dialog();
  // The digest is computed from the very bytes the route serves, and is quoted here because
  // offer() inserts it raw.
  check({200, offer("3.0.1", "\"" + support::sha256_hex(package) + "\"", url)});
  answer_dialog(2);
  frame();
  ASSERT_TRUE(frames_until([&] { return !page->download_task; }));
  EXPECT_FALSE(dialog_title()) << dialog_message().value_or("");
  // The refused round added nothing to this list, so the one entry belongs to the package with the
  // digest.
  ASSERT_EQ(starter.started.size(), 1u);
  EXPECT_EQ(exits, 1);
}

}  // namespace
}  // namespace hometest
