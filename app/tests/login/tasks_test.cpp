// The login and register jobs against the loopback service, and how their ends change
// the dialog and the data record.

#include <filesystem>
#include <string>

#include "service/client/client.h"
#include "fixture.h"
#include "support/testing/temp_dir.h"

namespace logintest {
namespace {

namespace fs = std::filesystem;
using tarvo::login::PendingAction;

// The same body is sent to a login and to a registration below, and only the login turns it into a
// question.
constexpr const char* kPendingDelete =
    R"({"error":"account pending deletion","code":"PENDING_DELETE_REQUEST"})";

// Reads the record back from disk, so that a test can tell a saved change from one made in memory
// only.
std::string data_file() {
  return support::testing::read_file(fs::path(tt::test_data_folder()) / "data.json");
}

// Follows a login from the tap on the button through the job to the closing panel. The job's end
// is taken at time 3, the value the closing animation must start from.
TEST_F(LoginTest, LoginStoresTheUserAndCloses) {
  api.route("POST", "/tarvo-api/login", tt::FakeAnswer{200, kLoginOk});
  api.route("GET", "/tarvo-api/me", tt::FakeAnswer{200, kMe});
  open_shown();
  login->email = "mira@example.org";
  login->pwd = "secret-pw";
  // Left-over credentials from an earlier question are planted here, to show that a successful
  // login drops them.
  login->pending_retry = tarvo::login::Credentials{"old@x.y", "old"};
  tap(centre(login->login_btn.inner), 2);
  ASSERT_TRUE(login->task);
  EXPECT_EQ(login->task->first, "login");
  ASSERT_TRUE(finish(3).has_value());

  const auto sent = api.requests_to("/tarvo-api/login");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].body.find("\"cancelDeleteRequest\":false"), std::string::npos) << sent[0].body;
  {
    // The handle on the record lives only inside this block and is gone before the file is read.
    auto data = tarvo::data::get_data();
    ASSERT_TRUE(data->me);
    EXPECT_EQ(data->me->id, 7);
    EXPECT_EQ(data->me->name, "mira");
    EXPECT_EQ(data->login_source, tarvo::data::LoginSource::Email);
  }
  const std::string stored = data_file();
  EXPECT_NE(stored.find("\"login_source\":\"email\""), std::string::npos) << stored;
  EXPECT_NE(stored.find("\"mira\""), std::string::npos);
  // Success clears the password but keeps the address.
  EXPECT_EQ(login->pwd, "");
  EXPECT_EQ(login->email, "mira@example.org");
  EXPECT_FALSE(login->pending_retry);
  const auto toasts = ui::toasts_for_tests();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].text, "Logged in.");
  EXPECT_EQ(toasts[0].kind, ui::MessageKind::Ok);
  EXPECT_FALSE(login->shown);
  EXPECT_TRUE(login->panel_anim.closing);
  EXPECT_EQ(login->panel_anim.start, 3.0f);
}

// The first answer refuses the login and leads to a question. Confirming it sends a second login
// that asks for the deletion to be cancelled.
TEST_F(LoginTest, PendingDeletionAsksAndRetriesWithCancel) {
  int logins = 0;
  api.route("POST", "/tarvo-api/login", [&](const tt::RecordedRequest&) {
    // The counter goes up before the comparison, so request 1 gets the 403 and every later one the
    // 200.
    return ++logins == 1 ? tt::FakeAnswer{403, kPendingDelete} : tt::FakeAnswer{200, kLoginOk};
  });
  api.route("GET", "/tarvo-api/me", tt::FakeAnswer{200, kMe});
  open_shown();
  login->email = "mira@example.org";
  login->pwd = "secret-pw";
  login->start_login();
  ASSERT_TRUE(finish().has_value());
  ASSERT_EQ(terms->questions.size(), 1u);
  EXPECT_EQ(terms->questions[0].title, "Pending deletion request");
  EXPECT_EQ(terms->questions[0].message,
            "Your account has a pending deletion request. Continue logging in to cancel it?");
  // The question and the dialog share one flag. Storing true through the question is therefore
  // what the dialog's next update sees.
  EXPECT_EQ(terms->questions[0].flag, login->confirm_flag);
  EXPECT_FALSE(dialog_message());  // no error dialog
  ASSERT_TRUE(login->pending_retry);
  EXPECT_EQ(login->pending_retry->email, "mira@example.org");
  // The credentials never show in a debug form.
  EXPECT_EQ(fmt::format("{}", *login->pending_retry).find("secret"), std::string::npos);

  // Nothing until the question is confirmed.
  ASSERT_TRUE(login->update(5).has_value());
  EXPECT_FALSE(login->task);
  // Stands in for the user pressing the confirm button.
  terms->questions[0].flag->store(true);
  ASSERT_TRUE(login->update(5).has_value());
  ASSERT_TRUE(login->task);
  EXPECT_EQ(login->task->first, "login");
  // One confirmation serves one retry: the kept credentials and the flag are both cleared when the
  // job starts.
  EXPECT_FALSE(login->pending_retry);
  EXPECT_FALSE(login->confirm_flag->load());
  ASSERT_TRUE(finish().has_value());
  const auto sent = api.requests_to("/tarvo-api/login");
  ASSERT_EQ(sent.size(), 2u);
  // The second body differs in the cancel field and still carries the password typed for the first
  // attempt.
  EXPECT_NE(sent[1].body.find("\"cancelDeleteRequest\":true"), std::string::npos) << sent[1].body;
  EXPECT_NE(sent[1].body.find("secret-pw"), std::string::npos);
  EXPECT_TRUE(tarvo::data::get_data()->me);
}

TEST_F(LoginTest, FailuresShowTheErrorDialog) {
  struct Case {
    const char* label;
    int status;
    const char* body;
    const char* context;
  };
  // The register row uses the pending-deletion answer on purpose: there it is an ordinary failure
  // with an error dialog, since only a login can be retried with a cancel.
  const std::vector<Case> cases = {
      {"register", 403, kPendingDelete, "Failed to register."},
      {"login", 500, R"({"error":"service down"})", "Failed to log in."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new dialog object and a cleared error dialog keep one case's fields, task and message out
    // of the next.
    login = std::make_unique<Login>(terms);
    ui::clear_shown_dialog();
    api.route("POST", std::string("/tarvo-api/") + c.label, tt::FakeAnswer{c.status, c.body});
    // Both forms are filled alike, so the same checks fit whichever of the two is sent.
    login->email = login->reg_email = "mira@example.org";
    login->reg_name = "mira";
    login->pwd = login->reg_pwd = "secret-pw";
    if (std::string(c.label) == "login")
      login->start_login();
    else
      ASSERT_EQ(login->try_register(), std::nullopt);
    ASSERT_TRUE(finish().has_value());
    EXPECT_TRUE(terms->questions.empty());
    const auto message = dialog_message();
    ASSERT_TRUE(message);
    EXPECT_NE(message->find(c.context), std::string::npos) << *message;
    // The error text must not repeat the password that was sent.
    EXPECT_EQ(message->find("secret-pw"), std::string::npos);
    EXPECT_EQ(login->pwd, "secret-pw");  // the fields keep their text
    EXPECT_EQ(login->reg_name, "mira");
  }
}

TEST_F(LoginTest, RegisterSendsTheBodyAndSlidesBack) {
  // The body of a successful answer is not JSON, and the registration still has to count as
  // successful.
  api.route("POST", "/tarvo-api/register", tt::FakeAnswer{200, "not json at all"});
  login->show_register = true;
  login->pwd = "login-pw";
  login->reg_email = "mira@example.org";
  login->reg_name = "Mira_\u6f22";
  // The quotes in the password must arrive escaped in the JSON body.
  login->reg_pwd = "pw \"quoted\"";
  ASSERT_EQ(login->try_register(), std::nullopt);
  ASSERT_TRUE(finish(8).has_value());
  const auto sent = api.requests_to("/tarvo-api/register");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, R"({"email":"mira@example.org","name":"Mira_)"
                          "\u6f22"
                          R"(","password":"pw \"quoted\""})");
  EXPECT_EQ(sent[0].header("content-type"), "application/json");
  EXPECT_EQ(dialog_message(), "Please check your inbox for an activation email from Tarvo.");
  EXPECT_EQ(login->reg_email, "");
  EXPECT_EQ(login->reg_name, "");
  EXPECT_EQ(login->reg_pwd, "");
  // The login form's password is emptied along with the registration fields.
  EXPECT_EQ(login->pwd, "");
  // The slide back to the login form starts at the time the result was taken, 8.
  EXPECT_EQ(login->form_anim_start, 8.0f);
  // Registering does not log the user in.
  EXPECT_FALSE(tarvo::data::get_data()->me);
  const auto toasts = ui::toasts_for_tests();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].text, "Registered successfully.");
}

// When the record cannot be written, update returns the error and the remaining steps of a
// successful login are left out.
TEST_F(LoginTest, AFailedSaveIsUpdatesError) {
  api.route("POST", "/tarvo-api/login", tt::FakeAnswer{200, kLoginOk});
  api.route("GET", "/tarvo-api/me", tt::FakeAnswer{200, kMe});
  open_shown();
  login->pwd = "pw";
  // The job saves the tokens itself; the blocker goes in once it is done, before its
  // result is taken.
  login->task.emplace(
      "login", engine::Task<tarvo::login::TaskResult>([]() -> asio::awaitable<tarvo::login::TaskResult> {
        // This job returns a user at once, without a request or a save of its own, so the save
        // that fails is the one made when the result is taken.
        tarvo::client::User user;
        user.id = 9;
        user.name = "nine";
        co_return std::optional<tarvo::client::User>(user);
      }));
  const fs::path blocker = fs::path(tt::test_data_folder()) / "data.json";
  // A directory with something in it takes the file's name, and neither opening it for writing nor
  // renaming a file over it can succeed.
  fs::remove(blocker);
  fs::create_directories(blocker / "in-the-way");
  auto result = finish(3);
  // The blocker goes before the assertions, because a failed ASSERT would leave the function and
  // keep it in the way of later tests.
  fs::remove_all(blocker);
  ASSERT_FALSE(result.has_value());
  // The finished task is removed even though the save failed, so its result is not taken a second
  // time.
  EXPECT_FALSE(login->task);
  EXPECT_EQ(tarvo::data::get_data()->me->id, 9);  // the user stays
  EXPECT_EQ(login->pwd, "pw");                    // the rest of the success steps did not run
  EXPECT_TRUE(login->shown);
  EXPECT_TRUE(ui::toasts_for_tests().empty());
}

TEST_F(LoginTest, PendingActionWaitsForTheTerms) {
  api.route("POST", "/tarvo-api/login", tt::FakeAnswer{500, R"({"error":"x"})"});
  // With the terms not yet accepted, the tap is only remembered in pending_action and no job
  // starts.
  terms->allow = false;
  open_shown();
  tap(centre(login->login_btn.inner), 2);
  EXPECT_EQ(login->pending_action, PendingAction::Login);
  EXPECT_FALSE(login->task);
  // An update alone changes nothing while proceed is unset.
  ASSERT_TRUE(login->update(3).has_value());
  EXPECT_EQ(login->pending_action, PendingAction::Login);
  EXPECT_FALSE(login->task);
  terms->proceed = true;
  ASSERT_TRUE(login->update(3).has_value());
  EXPECT_EQ(login->pending_action, PendingAction::None);
  ASSERT_TRUE(login->task);
  EXPECT_EQ(login->task->first, "login");
  (void)finish();

  // A held-back registration runs its checks when the terms let it go.
  login->pending_action = PendingAction::Register;
  // One character is below the minimum of two, so the resumed registration is refused: the pending
  // action is used up, no job starts and a toast appears.
  login->reg_name = "a";
  terms->proceed = true;
  ASSERT_TRUE(login->update(4).has_value());
  EXPECT_EQ(login->pending_action, PendingAction::None);
  EXPECT_FALSE(login->task);
  EXPECT_FALSE(ui::toasts_for_tests().empty());
}

}  // namespace
}  // namespace logintest
