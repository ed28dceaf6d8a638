/*
 * Drives the client's request path against a fake HTTP service, from building a request to judging
 * its answer. The first tests call the pure checks directly: status to error, which URLs may
 * refresh, and the host taken from the API root. The later ones use the fixture's service and
 * runtime to send real requests, so that a 401 goes through refresh and retry before the status
 * check turns the final answer into a value or an error. Access token, session and HTTP client are
 * process-wide, so tests that need a clean state install a scope or log in again first.
 */
#include <gtest/gtest.h>

#include <string>

#include "service/testing/client_fixture.h"
#include "support/error.h"
#include "support/testing/plain_text.h"

using namespace tarvo;
namespace tt = tarvo::testing;
using tarvo::http::Method;
using tarvo::testing::ClientTest;
using tarvo::testing::FakeAnswer;
using tarvo::testing::FakeService;

namespace {

// Gives null when no layer of the error holds a service code, which the tables below use to tell a
// coded refusal from a plain failure.
const client::ApiErrorCode* code_of(const support::Error& e) {
  return support::find_layer<client::ApiErrorCode>(e);
}

TEST(CheckResponse, UnsuccessfulAnswersBecomeErrorsWithTheServicesCode) {
  struct Case {
    int status;
    std::string body;
    std::optional<std::string> message;  // none: the response passes
    std::optional<std::string> code;
  };
  // 70 KiB is 71680 bytes; the message is expected to keep the first 65536 of them, so a huge
  // error page cannot make a huge error text.
  const std::string long_body(70 * 1024, 'z');
  // Only 200 to 299 pass. A body that parses as JSON gives the "HTTP 403" form, with "unknown
  // error" when there is no string under "error", even for an array such as [1,2]. Any other body
  // is quoted after the bare status. A 401 without a code of its own gets UNAUTHENTICATED, while a
  // code in the body wins, as EXPIRED does.
  const Case cases[] = {
      {200, "", std::nullopt, std::nullopt},
      {299, "x", std::nullopt, std::nullopt},
      {199, "", "request failed (199): ", std::nullopt},
      {300, R"({"error":"moved"})", "request failed (HTTP 300): moved", std::nullopt},
      {304, "", "request failed (304): ", std::nullopt},
      {403, R"({"error":"no access","code":"FORBIDDEN_X"})", "request failed (HTTP 403): no access",
       "FORBIDDEN_X"},
      {403, R"({"error":12})", "request failed (HTTP 403): unknown error", std::nullopt},
      {403, R"([1,2])", "request failed (HTTP 403): unknown error", std::nullopt},
      {401, R"({"error":"who are you"})", "request failed (HTTP 401): who are you", "UNAUTHENTICATED"},
      {401, R"({"error":"old","code":"EXPIRED"})", "request failed (HTTP 401): old", "EXPIRED"},
      {401, "denied", "request failed (401): denied", "UNAUTHENTICATED"},
      {502, "<html>Bad Gateway</html>", "request failed (502): <html>Bad Gateway</html>", std::nullopt},
      {500, long_body, "request failed (500): " + long_body.substr(0, 64 * 1024), std::nullopt},
      // A host's text reaches the log and the dialog escaped: no terminal escape, line break,
      // NUL or broken UTF-8 as it came.
      {500, std::string("a\x1B[2J\nb\xFF\0c", 10), R"(request failed (500): a\x1B[2J\x0Ab\xFF\x00c)",
       std::nullopt},
      {400, R"({"error":"bad\u0007 \u00e9t\u00e9"})", R"(request failed (HTTP 400): bad\x07 été)",
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    http::Response response;
    response.status = c.status;
    response.body = c.body;
    auto checked = client::check_response(response);
    if (!c.message) {
      ASSERT_TRUE(checked.has_value()) << checked.error().one_line();
      EXPECT_EQ(checked->body, c.body);
      continue;
    }
    ASSERT_FALSE(checked.has_value());
    const auto& e = checked.error();
    // The root cause is the deepest layer and holds the readable message. A code is a further
    // layer on top of it, so message() then shows the code, and without a code the error is one
    // layer deep.
    EXPECT_EQ(e.root_cause(), *c.message);
    EXPECT_TRUE(support::testing::is_plain_text(e.root_cause()));
    if (c.code) {
      ASSERT_NE(code_of(e), nullptr);
      EXPECT_EQ(code_of(e)->code, *c.code);
      EXPECT_EQ(e.message(), "ErrorCode(" + *c.code + ")");
    } else {
      EXPECT_EQ(code_of(e), nullptr);
      EXPECT_EQ(e.depth(), 1u);
    }
  }
}

TEST(ShouldRefresh, OnlyTheApiOriginOutsideTheLoginPaths) {
  struct Case {
    const char* url;
    const char* root;
    bool refresh;
  };
  // Origins are compared after normalising: 443 equals no port for https, and the host's case is
  // ignored, but another scheme, port or host rules a refresh out. Login is excluded together with
  // everything below it, register only as that exact path, and /loginx is an ordinary path because
  // the match ends at a segment. A root that does not parse allows no refresh.
  const Case cases[] = {
      {"https://h:443/x", "https://h/x", true},
      {"https://h/tarvo-api/me", "https://h:443/tarvo-api", true},
      {"https://H.example/tarvo-api/me", "https://h.EXAMPLE/tarvo-api", true},
      {"http://h/tarvo-api/me", "https://h/tarvo-api", false},
      {"https://h:8443/tarvo-api/me", "https://h/tarvo-api", false},
      {"https://other/tarvo-api/me", "https://h/tarvo-api", false},
      {"https://h/tarvo-api/login", "https://h/tarvo-api", false},
      {"https://h/tarvo-api/login/zuvo", "https://h/tarvo-api", false},
      {"https://h/tarvo-api/loginx", "https://h/tarvo-api", true},
      {"https://h/tarvo-api/register", "https://h/tarvo-api", false},
      {"https://h/tarvo-api/register/x", "https://h/tarvo-api", true},
      {"https://h/login", "https://h/tarvo-api", false},
      {"https://h/tarvo-api/me", "not a url", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(client::should_refresh(c.url, c.root), c.refresh) << c.url << " against " << c.root;
}

TEST(ApiHost, IsTheRootsHostOrTheRootStripped) {
  struct Case {
    const char* root;
    const char* host;
  };
  const Case cases[] = {
      {"https://API.Tarvo.example/tarvo-api", "api.tarvo.example"},
      {"https://h.example:8443/tarvo-api", "h.example"},
      {"https://odd value//", "odd value"},
  };
  for (const auto& c : cases) {
    // The scope installs this root for one round and takes it away at the end of the loop body, so
    // both values must be read while it is alive.
    tt::ServiceScope scope(client::ServiceConfig{c.root, "", "", "", ""});
    EXPECT_EQ(client::API_HOST(), c.host) << c.root;
    EXPECT_EQ(client::API_BASE_URL(), c.root);
  }
}

TEST_F(ClientTest, RequestPathsAreCheckedAndTheTokenGoesOnlyToTheApi) {
  struct Case {
    const char* path;
    bool valid;
  };
  // A path must start with a slash and may hold no space, fragment, backslash, non-ASCII byte or
  // segment that is "." or "..". Dots after the question mark are part of the query and pass.
  const Case cases[] = {
      {"/me", true},
      {"/chart/multi-get?ids=1,2", true},
      {"/x?next=../y", true},
      {"me", false},
      {"", false},
      {"/a b", false},
      {"/a#b", false},
      {"/a\\b", false},
      {"/./me", false},
      {"/a/../me", false},
      {"/a/..", false},
      {"/caf\xC3\xA9", false},
  };
  for (const auto& c : cases) {
    // A bad path does not fail here: the builder carries the error along until its request is
    // asked for.
    auto builder = client::request(Method::Get, c.path);
    EXPECT_EQ(builder.request().has_value(), c.valid) << c.path;
    if (!c.valid) {
      EXPECT_EQ(builder.request().error().message(), "invalid request path") << c.path;
    }
  }
  // Nobody is logged in yet, so neither the built request nor the header helper may yield a bearer
  // value. The same calls are repeated after the login.
  auto built = client::request(Method::Get, "/me");
  ASSERT_TRUE(built.request().has_value());
  EXPECT_EQ(built.request()->url, api.origin() + "/tarvo-api/me");
  EXPECT_FALSE(built.request()->headers.find("Authorization"));
  EXPECT_FALSE(client::bearer_header_for(api.origin() + "/x").has_value());

  log_in_as("tok-1", "ref-1");
  auto with_token = client::request(Method::Get, "/me");
  const auto* auth = with_token.request()->headers.find("Authorization");
  ASSERT_NE(auth, nullptr);
  EXPECT_EQ(auth->value, "Bearer tok-1");
  EXPECT_TRUE(auth->sensitive);
  // The origin decides, not the path: /files/a.png lies outside /tarvo-api and still gets the
  // token. Another host gets none, and neither does the name localhost with the right port, since
  // it is not the host in the service's own origin.
  auto bearer = client::bearer_header_for(api.origin() + "/files/a.png");
  ASSERT_TRUE(bearer.has_value());
  EXPECT_EQ(bearer->value, "Bearer tok-1");
  EXPECT_TRUE(bearer->sensitive);
  EXPECT_FALSE(client::bearer_header_for("https://files.example/a.png").has_value());
  EXPECT_FALSE(
      client::bearer_header_for("http://localhost:" + std::to_string(api.port()) + "/x").has_value());
}

// Which 401 answers lead to a refresh and a retry.
TEST_F(ClientTest, OnlyATokenOfTheInstalledSessionOnTheApiIsRefreshed) {
  // A second service on an origin of its own, which answers 401 just like the API but must never
  // cause a refresh.
  FakeService other;
  api.route("POST", "/tarvo-api/login", FakeAnswer{200, tt::kLoginOk});
  const FakeAnswer denied{401, R"({"error":"denied"})"};
  for (const char* p : {"/tarvo-api/deny", "/tarvo-api/login/zuvo", "/tarvo-api/register"})
    api.route("GET", p, denied);
  api.route("GET", "/tarvo-api/login", denied);
  other.route("GET", "/deny", denied);

  struct Case {
    const char* name;
    bool logged_in;
    // A function and not a finished request, because the request takes its token when it is built,
    // and that has to happen after the login of its own round.
    std::function<http::RequestBuilder()> build;
    std::size_t refreshes;
    std::size_t attempts;  // requests that reached the denying route
  };
  // Builds a normal API request and then overwrites its Authorization value, so that only the
  // spelling of the header differs from a request that would be refreshed.
  auto on_api = [](const char* value) {
    return [value] {
      auto b = client::request(Method::Get, "/deny");
      auto [c, r] = std::move(b).split();
      r->headers.set("Authorization", value, true);
      return http::RequestBuilder(c, std::move(r));
    };
  };
  // A refresh needs a bearer token of the installed session on an API path that is not a login
  // path. Each row breaks one of these conditions except the last, where the refresh succeeds but
  // the retry is denied too: one refresh, two attempts, and no second refresh.
  const Case cases[] = {
      {"logged out", false, [] { return client::request(Method::Get, "/deny"); }, 0, 1},
      {"/login", true, [] { return client::request(Method::Get, "/login"); }, 0, 1},
      {"/login/...", true, [] { return client::request(Method::Get, "/login/zuvo"); }, 0, 1},
      {"/register", true, [] { return client::request(Method::Get, "/register"); }, 0, 1},
      {"other host", true,
       [&] {
         return client::HTTP_CLIENT.load()
             ->get(other.origin() + "/deny")
             .header("Authorization", "Bearer tok-1", true);
       },
       0, 1},
      {"lower-case scheme", true, on_api("bearer tok-1"), 0, 1},
      {"other scheme", true, on_api("Token tok-1"), 0, 1},
      {"retry denied again", true, [] { return client::request(Method::Get, "/deny"); }, 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the stored tokens between rounds, so the logged-out row stays logged out wherever it
    // stands in the table.
    tt::ServiceScope scope(api.service_config());
    if (c.logged_in) log_in_as("tok-1", "ref-1");
    // Refreshes are taken out of the total so that only attempts remain. In the last row the
    // services see three more requests, denied, login and denied, of which one is a refresh: 3 - 1
    // = 2 attempts.
    const std::size_t before = api.requests().size() + other.requests().size() - refreshes();
    const std::size_t refreshes_before = refreshes();
    auto sent = run(client::send(c.build()));
    ASSERT_FALSE(sent.has_value());
    ASSERT_NE(code_of(sent.error()), nullptr) << sent.error().one_line();
    EXPECT_EQ(code_of(sent.error())->code, "UNAUTHENTICATED");
    EXPECT_EQ(refreshes() - refreshes_before, c.refreshes);
    EXPECT_EQ(api.requests().size() + other.requests().size() - refreshes() - before, c.attempts);
  }
  // Logged out, no bearer header at all.
  auto first = api.requests_to("/tarvo-api/deny").front();
  // Recorded requests pile up over all rounds, so the first one to this route belongs to the first
  // row, which must therefore stay the logged-out one.
  EXPECT_FALSE(first.header("Authorization").has_value());
}

TEST_F(ClientTest, TwoRequestsDeniedTogetherShareOneRefresh) {
  // Shared ownership, because the route's handler keeps a copy and the fixture's service outlives
  // this function's locals.
  auto both_denied = std::make_shared<tt::Gate>();
  api.route("POST", "/tarvo-api/login", FakeAnswer{200, tt::kLoginOk});
  api.route("GET", "/tarvo-api/me", [both_denied](const tt::RecordedRequest& r) {
    // Retries carry the new token and are answered before the gate is reached; only first attempts
    // are held and counted as arrivals.
    if (r.header("Authorization") == "Bearer tok-new") return FakeAnswer{200, tt::kMe};
    both_denied->hold();  // both first attempts are answered only once both have arrived
    return FakeAnswer{401, R"({"error":"expired","code":"EXPIRED"})"};
  });
  log_in_as("tok-old", "ref-old");
  auto session = client::AUTH_SESSION.load();

  std::promise<support::Result<client::User>> a, b;
  rt.spawn([&]() -> asio::awaitable<void> { a.set_value(co_await client::get_me()); });
  rt.spawn([&]() -> asio::awaitable<void> { b.set_value(co_await client::get_me()); });
  // Without this wait one request could be denied and refreshed before the other was sent. The
  // other would then start with the new token, and nothing would be shared.
  ASSERT_TRUE(both_denied->wait_for_arrivals(2));
  both_denied->release();
  auto ra = a.get_future().get(), rb = b.get_future().get();
  ASSERT_TRUE(ra.has_value()) << ra.error().one_line();
  ASSERT_TRUE(rb.has_value()) << rb.error().one_line();
  EXPECT_EQ(ra->name, "mira");

  auto logins = api.requests_to("/tarvo-api/login");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_NE(logins[0].body.find(R"("refreshToken":"ref-old")"), std::string::npos);
  EXPECT_EQ(logins[0].header("Authorization"), "Bearer tok-old");
  // Each comparison adds 0 or 1. Two callers with one denied attempt and one retry each make four
  // requests, two with either token.
  std::size_t old_token = 0, new_token = 0;
  for (const auto& r : api.requests_to("/tarvo-api/me")) {
    old_token += r.header("Authorization") == "Bearer tok-old";
    new_token += r.header("Authorization") == "Bearer tok-new";
  }
  EXPECT_EQ(old_token, 2u);
  EXPECT_EQ(new_token, 2u);

  // The same session now holds the new pair, and so do the token slot and data.json.
  EXPECT_EQ(client::AUTH_SESSION.load(), session);
  EXPECT_EQ(*session->current(), (client::TokenPair{"tok-new", "ref-new"}));
  // The session still recognises the token it has just replaced, although its current pair is the
  // new one.
  EXPECT_TRUE(session->knows_token("tok-old"));
  EXPECT_EQ(*client::ACCESS_TOKEN.load(), "tok-new");
  EXPECT_NE(stored_file().find(R"("tokens":["tok-new","ref-new"])"), std::string::npos);
}

// A "rilo://" redirect is handed back by the policy and fails the status check.
TEST_F(ClientTest, AnUnfollowedRedirectFailsTheStatusCheck) {
  api.route("GET", "/tarvo-api/file", FakeAnswer{302, "", "text/plain", {{"Location", "rilo://gw/f"}}});
  // The same request is sent twice on purpose. send() applies the status check, so the 302 becomes
  // an error; execute_with_refresh() stops before that check and returns the answer with its
  // Location header intact.
  auto sent = run(client::send(client::request(Method::Get, "/file")));
  ASSERT_FALSE(sent.has_value());
  EXPECT_EQ(sent.error().message(), "request failed (302): ");
  auto raw = run(client::execute_with_refresh(client::request(Method::Get, "/file")));
  ASSERT_TRUE(raw.has_value());
  EXPECT_EQ(raw->headers.get("Location"), "rilo://gw/f");
}

}  // namespace
