/*
 * Follows a login session through its whole life against a fake service: installing a stored
 * token, refreshing it, signing in, and logging out. Most tests put a token pair in place, run one
 * client call to its end and then compare the places that must agree, namely the session object,
 * the access token slot, the data record and the saved data.json. Tests about timing hold the
 * service's answer at a gate while the session changes. The last ones cover lock order and check
 * that no secret shows up in logs or debug texts.
 */
#include <gtest/gtest.h>

#include <future>
#include <string>

#include <fmt/format.h>

#include "log/log.h"
#include "service/testing/client_fixture.h"
#include "support/panic.h"
#include "support/testing.h"

using namespace tarvo;
namespace tt = tarvo::testing;
using tarvo::http::Method;
using tarvo::testing::ClientTest;
using tarvo::testing::FakeAnswer;

namespace {

// Null when the error carries no service code, so a test may dereference the result only where it
// expects one.
const client::ApiErrorCode* code_of(const support::Error& e) {
  return support::find_layer<client::ApiErrorCode>(e);
}

TEST_F(ClientTest, SetTokenInstallsTheStoredSessionWithoutAsking) {
  log_in_as("tok-1", "ref-1");
  auto session = client::AUTH_SESSION.load();
  auto first_client = client::HTTP_CLIENT.load();
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(*session->current(), (client::TokenPair{"tok-1", "ref-1"}));
  EXPECT_EQ(*client::ACCESS_TOKEN.load(), "tok-1");
  EXPECT_TRUE(api.requests().empty());

  // A language change: same token, same session, a new client carrying the language.
  data::get_data_mut()->language = "fr-FR";
  // The client gets its language when it is built, so setting the same token again is what makes a
  // new language take effect. The record's guard from the line above is already released here;
  // building a client while it is held would panic.
  ASSERT_TRUE(client::set_token("tok-1").has_value());
  EXPECT_EQ(client::AUTH_SESSION.load(), session);
  EXPECT_NE(client::HTTP_CLIENT.load(), first_client);
  EXPECT_EQ(client::HTTP_CLIENT.load()->default_headers().get("Accept-Language"), "fr-FR");

  // A token that is not the stored one is sent but never refreshed.
  api.route("GET", "/tarvo-api/me", FakeAnswer{401, R"({"error":"no"})"});
  api.route("POST", "/tarvo-api/login", FakeAnswer{200, tt::kLoginOk});
  // The record still holds the pair of tok-1, so there is no refresh token that belongs to this
  // one. No session is installed, and the 401 below goes straight to the caller.
  ASSERT_TRUE(client::set_token("tok-stray").has_value());
  EXPECT_EQ(client::AUTH_SESSION.load(), nullptr);
  auto me = run(client::get_me());
  ASSERT_FALSE(me.has_value());
  EXPECT_EQ(code_of(me.error())->code, "UNAUTHENTICATED");
  EXPECT_EQ(api.requests_to("/tarvo-api/me").at(0).header("Authorization"), "Bearer tok-stray");
  EXPECT_TRUE(api.requests_to("/tarvo-api/login").empty());

  // A value that cannot be a header changes nothing.
  auto client_before = client::HTTP_CLIENT.load();
  // The line break makes the value illegal in a header. This is found before anything is replaced,
  // so client and token slot stay as they were.
  auto bad = client::set_token("tok\nx");
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().message(), "invalid header value");
  EXPECT_EQ(client::HTTP_CLIENT.load(), client_before);
  EXPECT_EQ(*client::ACCESS_TOKEN.load(), "tok-stray");

  ASSERT_TRUE(client::set_token(std::nullopt).has_value());
  EXPECT_EQ(client::ACCESS_TOKEN.load(), nullptr);
}

TEST_F(ClientTest, ForcedRefreshWithoutASessionAsksNothing) {
  // The argument becomes cancelDeleteRequest in the login body; here it makes no difference, since
  // without a session no body is ever sent.
  auto refreshed = run(client::refresh_token(false));
  ASSERT_FALSE(refreshed.has_value());
  EXPECT_EQ(refreshed.error().message(), "not logged in");
  auto token = run(client::valid_token());
  ASSERT_FALSE(token.has_value());
  EXPECT_TRUE(api.requests_to("/tarvo-api/login").empty());
}

// A refused refresh means an expired session only for the two codes, and only while the
// session is installed.
TEST_F(ClientTest, RefusedRefreshesExpireTheSessionForTwoCodes) {
  struct Case {
    int status;
    const char* body;
    std::optional<std::string> code;
    bool expired;
  };
  // The code decides, not the status: of the two 403 answers, EXPIRED ends the session and
  // PENDING_DELETE_REQUEST does not. The last row is a success whose body lacks the refresh token,
  // so it fails on reading and has no service code.
  const Case cases[] = {
      {401, R"({"error":"bad token"})", "UNAUTHENTICATED", true},
      {403, R"({"error":"old","code":"EXPIRED"})", "EXPIRED", true},
      {403, R"({"error":"deleting","code":"PENDING_DELETE_REQUEST"})", "PENDING_DELETE_REQUEST", false},
      {500, "oops", std::nullopt, false},
      {200, R"({"id":7,"token":"tok-new"})", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    api.route("POST", "/tarvo-api/login", FakeAnswer{c.status, c.body});
    // Needed in every round, because most rounds end with a logout.
    log_in_as("tok-1", "ref-1");
    auto session = client::AUTH_SESSION.load();
    auto refreshed = run(client::refresh_token(false));
    ASSERT_FALSE(refreshed.has_value());
    const auto& e = refreshed.error();
    const auto* expired = support::find_layer<client::SessionExpired>(e);
    EXPECT_EQ(expired != nullptr, c.expired);
    if (c.expired) {
      EXPECT_EQ(expired->session, session);
      EXPECT_EQ(e.message(), "refresh token is no longer valid");
      // Entry 0 of the chain is the expiry message; the service's code sits right below it, so
      // callers can still find out why the refresh was refused.
      EXPECT_EQ(e.chain().at(1), "ErrorCode(" + *c.code + ")");
    }
    if (c.code) {
      EXPECT_EQ(code_of(e)->code, *c.code);
    }
    // Nothing changes.
    EXPECT_EQ(*session->current(), (client::TokenPair{"tok-1", "ref-1"}));
    EXPECT_EQ(*client::ACCESS_TOKEN.load(), "tok-1");
    EXPECT_EQ(data::get_data()->tokens, (client::TokenPair{"tok-1", "ref-1"}));

    // The same refusal for a session that is no longer installed stays the plain error.
    http::Response answer;
    // Rebuilds the same refusal by hand, so that it can be classified again without another
    // request.
    answer.status = c.status;
    answer.body = c.body;
    auto service_error = client::check_response(answer);
    if (service_error) continue;  // the undecodable answer passed the status check
    client::logout();
    // After the logout the given session is no longer the installed one. The error must come back
    // unchanged, without the expiry layer, so that a late refusal cannot end a session that has
    // taken its place.
    EXPECT_EQ(client::AuthSession::classify_refresh_error(service_error.error(), session),
              service_error.error());
  }
}

// A logout or a replaced session while the refresh answer is held: the new pair is
// dropped, nothing of it reaches the token slot or data.json.
TEST_F(ClientTest, ASessionChangedDuringTheRefreshInstallsNothing) {
  for (bool by_logout : {true, false}) {
    SCOPED_TRACE(by_logout ? "logout" : "another token");
    auto answer = std::make_shared<tt::Gate>();
    api.route("POST", "/tarvo-api/login", [answer](const tt::RecordedRequest&) {
      answer->hold();
      return FakeAnswer{200, tt::kLoginOk};
    });
    log_in_as("tok-1", "ref-1");
    // Puts the old pair into data.json first. The second round expects to find it there
    // afterwards, since setting a foreign token leaves the stored pair alone.
    ASSERT_TRUE(data::save_data().has_value());

    std::promise<support::Result<void>> done;
    // Runs on the runtime and not through run(), because this thread has to change the session
    // while the refresh is still waiting for its answer.
    rt.spawn([&]() -> asio::awaitable<void> { done.set_value(co_await client::refresh_token(false)); });
    // The refresh request has reached the service by now, so it was surely sent for the old
    // session. Changing the session any earlier would test an ordinary refresh without a session.
    ASSERT_TRUE(answer->wait_for_arrivals(1));
    if (by_logout) {
      client::logout();
    } else {
      ASSERT_TRUE(client::set_token("tok-other").has_value());
    }
    answer->release();
    auto refreshed = done.get_future().get();
    ASSERT_FALSE(refreshed.has_value());
    EXPECT_EQ(refreshed.error().message(), "session changed while refreshing token");

    // The dropped pair must not reach the file in either round: a logout leaves null there, a
    // foreign token leaves the old pair.
    const std::string file = stored_file();
    EXPECT_EQ(file.find("tok-new"), std::string::npos);
    if (by_logout) {
      EXPECT_EQ(client::ACCESS_TOKEN.load(), nullptr);
      EXPECT_NE(file.find(R"("tokens":null)"), std::string::npos);
    } else {
      EXPECT_EQ(*client::ACCESS_TOKEN.load(), "tok-other");
      EXPECT_NE(file.find(R"("tokens":["tok-1","ref-1"])"), std::string::npos);
    }
  }
}

TEST_F(ClientTest, LoginBodiesAreExact) {
  tt::InFolder folder;
  api.route("POST", "/tarvo-api/login", FakeAnswer{200, tt::kLoginOk});
  // No flavor file exists yet, which gives "none" in the first body. The quotes in the password
  // check that it is escaped.
  ASSERT_TRUE(run(client::sign_in({client::LoginParams::Password{"a@b.c", "pw \"x\""}, false})).has_value());

  // The text starts with an ideographic space, U+3000, and ends with a line break. Both are
  // trimmed, while the é inside is sent as plain UTF-8, giving "steam-é".
  support::testing::write_file(folder.dir() / "flavor", "\xE3\x80\x80steam-\xC3\xA9\n");
  // Replaces the pair that the sign-in installed, which is why the second body carries ref-1 and
  // not ref-new.
  log_in_as("tok-1", "ref-1");
  ASSERT_TRUE(run(client::refresh_token(true)).has_value());

  // These bytes are not valid UTF-8, so the flavor falls back to "none" as if there were no file.
  // The file is read anew for each login, or the earlier text would still be sent.
  support::testing::write_file(folder.dir() / "flavor", "\xFF\xFE");
  ASSERT_TRUE(run(client::refresh_token(false)).has_value());

  auto logins = api.requests_to("/tarvo-api/login");
  ASSERT_EQ(logins.size(), 3u);
  EXPECT_EQ(
      logins[0].body,
      R"({"email":"a@b.c","password":"pw \"x\"","cancelDeleteRequest":false,"clientVersion":"0.8.4","clientFlavor":"none"})");
  EXPECT_EQ(logins[0].header("Content-Type"), "application/json");
  EXPECT_EQ(
      logins[1].body,
      "{\"refreshToken\":\"ref-1\",\"cancelDeleteRequest\":true,\"clientVersion\":\"0.8.4\",\"clientFlavor\":"
      "\"steam-\xC3\xA9\"}");
  // The refresh token here is ref-new, because the refresh before it succeeded and installed the
  // answer's pair.
  EXPECT_EQ(
      logins[2].body,
      R"({"refreshToken":"ref-new","cancelDeleteRequest":false,"clientVersion":"0.8.4","clientFlavor":"none"})");
}

TEST_F(ClientTest, SignInInstallsTheAnswerOnlyWhenItReads) {
  // The status is fine but the refresh token is missing. The answer has to be read in full before
  // any of it is installed, or the client would be left with a token it cannot refresh.
  api.route("POST", "/tarvo-api/login", FakeAnswer{200, R"({"id":7,"token":"tok-new"})"});
  auto failed = run(client::sign_in({client::LoginParams::Password{"a@b.c", "pw"}, false}));
  ASSERT_FALSE(failed.has_value());
  EXPECT_NE(failed.error().one_line().find("refreshToken"), std::string::npos) << failed.error().one_line();
  EXPECT_EQ(client::AUTH_SESSION.load(), nullptr);
  EXPECT_EQ(client::ACCESS_TOKEN.load(), nullptr);
  EXPECT_FALSE(data::get_data()->tokens.has_value());

  // Routing the same method and path again replaces the earlier answer.
  api.route("POST", "/tarvo-api/login", FakeAnswer{200, tt::kLoginOk});
  api.route("GET", "/tarvo-api/me", FakeAnswer{200, tt::kMe});
  ASSERT_TRUE(run(client::sign_in({client::LoginParams::Password{"a@b.c", "pw"}, false})).has_value());
  EXPECT_EQ(*client::AUTH_SESSION.load()->current(), (client::TokenPair{"tok-new", "ref-new"}));
  EXPECT_NE(stored_file().find(R"("tokens":["tok-new","ref-new"])"), std::string::npos);
  auto token = run(client::valid_token());
  ASSERT_TRUE(token.has_value()) << token.error().one_line();
  EXPECT_EQ(*token, "tok-new");
  auto me = api.requests_to("/tarvo-api/me").at(0);
  EXPECT_EQ(me.header("Authorization"), "Bearer tok-new");
  EXPECT_EQ(me.header("Accept-Language"), "de-DE");  // no language chosen yet
}

TEST_F(ClientTest, LogoutForgetsTheAccount) {
  {
    // The block ends the write guard before the login and logout below, which need the record
    // themselves.
    auto data = data::get_data_mut();
    data->me = client::User{};
    data->me->name = "mira";
    data->login_source = data::LoginSource::Email;
  }
  log_in_as("tok-1", "ref-1");
  client::logout();
  EXPECT_EQ(client::AUTH_SESSION.load(), nullptr);
  EXPECT_EQ(client::ACCESS_TOKEN.load(), nullptr);
  const std::string file = stored_file();
  for (const char* key : {R"("me":null)", R"("login_source":null)", R"("tokens":null)"})
    EXPECT_NE(file.find(key), std::string::npos) << key;

  // Taking the client's lock under a data guard would invert the lock order.
  support::testing::QuietPanics quiet;
  // Held until the end of the test, so both calls below run on the thread that owns it. A read
  // guard is already enough to make them panic.
  auto guard = data::get_data();
  auto r = support::catch_panic([] { client::logout(); });
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().payload_or_unknown().find("holding the data record's lock"), std::string::npos);
  // Building a client reads the record: under its guard that panics rather than hangs.
  auto build = support::catch_panic([] { (void)client::build_api_client(); });
  EXPECT_FALSE(build.has_value());
}

// Tokens and passwords appear in no log line of a whole session, debug texts included.
TEST_F(ClientTest, NoSecretReachesALogLine) {
  tarvo_log::LogCapture logs;
  api.route("POST", "/tarvo-api/login",
            FakeAnswer{200, R"({"id":7,"token":"tok-S3","refreshToken":"ref-S4"})"});
  api.route("GET", "/tarvo-api/me", [](const tt::RecordedRequest& r) {
    if (r.header("Authorization") == "Bearer tok-S3") return FakeAnswer{200, tt::kMe};
    return FakeAnswer{401, R"({"error":"expired"})"};
  });
  // Stored first so that set_token() finds the matching pair and installs a session that can
  // refresh; a token unknown to the record would get none, and get_me() would fail.
  data::get_data_mut()->tokens = client::TokenPair{"tok-S1", "ref-S2"};
  ASSERT_TRUE(client::set_token("tok-S1").has_value());
  // The route denies tok-S1, so this one call covers the refusal, the refresh and the retry, and
  // with them whatever those steps log.
  ASSERT_TRUE(run(client::get_me()).has_value());  // refreshed on the way
  ASSERT_TRUE(run(client::sign_in({client::LoginParams::Password{"a@b.c", "pw-S5"}, false})).has_value());
  client::logout();

  const std::string secrets[] = {"tok-S1", "ref-S2", "tok-S3", "ref-S4", "pw-S5"};
  for (const auto& r : logs.records()) {
    // Message and fields are joined into one text, so a secret is found wherever in the record it
    // was put.
    std::string line = r.message.value_or("");
    for (const auto& [k, v] : r.fields) line += " " + k + "=" + v;
    for (const auto& s : secrets) EXPECT_EQ(line.find(s), std::string::npos) << line;
  }
  // Formatted directly, since a type that prints its secret would leak it as soon as somebody logs
  // it, even if no line does so today.
  const client::LoginParams p{client::LoginParams::Password{"a@b.c", "pw-S5"}, false};
  const client::LoginResp resp{7, "tok-S3", "ref-S4"};
  const std::string debug = fmt::format("{} {} {} {}", client::TokenPair{"tok-S1", "ref-S2"}, p, resp,
                                        *client::AuthSession::make({"tok-S1", "ref-S2"}));
  for (const auto& s : secrets) EXPECT_EQ(debug.find(s), std::string::npos) << debug;
}

}  // namespace
