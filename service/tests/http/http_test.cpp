/*
 * Sends real requests through the HTTP client to fake services that the tests start themselves,
 * and judges both sides: what the caller gets back and what the fake recorded. A test sets its
 * routes, sends through run_on, which waits for the answer on a runtime, and then counts or
 * inspects the requests that arrived. Where timing matters, a gate holds the fake's answer until
 * the test releases it. The runtime is passed in separately from the client, so one client can
 * serve several runtimes.
 */
#include "service/http/http.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "service/client/client.h"
#include "service/data/data.h"
#include "service/testing/fake_service.h"
#include "service/testing/run.h"
#include "service/testing/service_scope.h"
#include "log/log.h"
#include "support/runtime.h"
#include "support/testing/temp_dir.h"

using namespace std::chrono_literals;
using tarvo::http::Method;
using tarvo::testing::FakeAnswer;
using tarvo::testing::FakeService;
using tarvo::testing::run_on;

namespace http = tarvo::http;

namespace {

// Built from the bare builder, so the redirect and certificate rules that
// tarvo::client::http_client_builder adds are absent here.
std::shared_ptr<const http::Client> plain_client(http::Limits limits = {}) {
  return support::must(http::ClientBuilder().limits(limits).build(), "client");
}

FakeAnswer redirect_to(int status, const std::string& location) {
  return FakeAnswer{status, "", "text/plain", {{"Location", location}}};
}

TEST(Redirects, MethodAndBodyFollowTheStatus) {
  struct Case {
    int status;
    std::string method;
    std::string body;
  };
  // After 301, 302 and 303 the POST becomes a GET without a body; 307 and 308 repeat method and
  // body as they were.
  const Case cases[] = {
      {301, "GET", ""}, {302, "GET", ""}, {303, "GET", ""}, {307, "POST", "abc"}, {308, "POST", "abc"},
  };
  support::Runtime rt;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    FakeService fake;
    fake.route("POST", "/from", redirect_to(c.status, "/to"));
    // "/to" answers both methods alike, so a wrong method still lands and is reported by the
    // recorded request instead of by a missing route.
    fake.route("GET", "/to", FakeAnswer{200, "landed"});
    fake.route("POST", "/to", FakeAnswer{200, "landed"});
    auto client = plain_client();
    auto response = run_on(rt, client->post(fake.origin() + "/from").body("abc", "text/plain").send());
    ASSERT_TRUE(response.has_value()) << response.error().one_line();
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->body, "landed");
    EXPECT_EQ(response->url, fake.origin() + "/to");
    auto landed = fake.requests_to("/to");
    ASSERT_EQ(landed.size(), 1u);
    EXPECT_EQ(landed[0].method, c.method);
    EXPECT_EQ(landed[0].body, c.body);
    // Content-Type describes the body, so it has to disappear together with it.
    EXPECT_EQ(landed[0].header("Content-Type").has_value(), !c.body.empty());
  }
}

TEST(Redirects, EndAfterTenHopsAndRefuseALoweredScheme) {
  support::Runtime rt;
  FakeService fake;
  fake.route("GET", "/loop", redirect_to(302, "/loop"));
  auto loop = run_on(rt, plain_client()->get(fake.origin() + "/loop").send());
  ASSERT_FALSE(loop.has_value());
  EXPECT_EQ(loop.error().message(), "too many redirects");
  EXPECT_EQ(fake.requests_to("/loop").size(), 11u);  // the request and ten hops

  support::testing::TempDir dir;
  auto cert = tarvo::testing::TestCertificate::make(dir.path().string(), "IP:127.0.0.1");
  FakeService secure(cert);
  secure.route("GET", "/down", redirect_to(302, fake.origin() + "/plain"));
  auto client = support::must(http::ClientBuilder().ca_file(cert.cert_path).build(), "client");
  auto down = run_on(rt, client->get(secure.origin() + "/down").send());
  ASSERT_FALSE(down.has_value());
  EXPECT_EQ(down.error().message(), "insecure redirect refused");
  EXPECT_TRUE(fake.requests_to("/plain").empty());
}

// The service client's policy hands a "rilo://" target back instead of following it.
TEST(Redirects, RiloTargetsAreHandedBack) {
  support::Runtime rt;
  FakeService fake;
  fake.route("GET", "/file", redirect_to(302, "rilo://gw/abc"));
  auto client = support::must(tarvo::client::http_client_builder().build(), "client");
  auto response = run_on(rt, client->get(fake.origin() + "/file").send());
  // An unfollowed redirect counts as a successful exchange: the caller receives the 302 itself and
  // reads the target from its Location header.
  ASSERT_TRUE(response.has_value()) << response.error().one_line();
  EXPECT_EQ(response->status, 302);
  EXPECT_EQ(response->headers.get("Location"), "rilo://gw/abc");
}

TEST(Redirects, SensitiveHeadersStayWithTheirOrigin) {
  support::Runtime rt;
  // Two fakes running at once listen on different ports, which is enough to make them different
  // origins. "/away" crosses from one to the other, "/near" stays.
  FakeService api, other;
  api.route("GET", "/away", redirect_to(302, other.origin() + "/land"));
  api.route("GET", "/near", redirect_to(302, "/land"));
  api.route("GET", "/land", FakeAnswer{200, "ok"});
  other.route("GET", "/land", FakeAnswer{200, "ok"});
  auto client = plain_client();
  for (const char* path : {"/away", "/near"}) {
    // The third argument marks Authorization as sensitive; X-Plain goes without the mark and so
    // survives the change of origin.
    auto response = run_on(rt, client->get(api.origin() + path)
                                   .header("Authorization", "Bearer secret", true)
                                   .header("X-Plain", "kept")
                                   .send());
    ASSERT_TRUE(response.has_value()) << response.error().one_line();
  }
  auto far = other.requests_to("/land");
  ASSERT_EQ(far.size(), 1u);
  EXPECT_FALSE(far[0].header("Authorization").has_value());
  EXPECT_EQ(far[0].header("X-Plain"), "kept");
  auto near = api.requests_to("/land");
  ASSERT_EQ(near.size(), 1u);
  EXPECT_EQ(near[0].header("Authorization"), "Bearer secret");
}

// An answer larger than the cap ends with "response too large", whether the sender gives
// no length or the body is small until it is decoded, and whether the body is kept or
// streamed to a sink.
TEST(ResponseCap, CountsDecodedBytesWhileStreaming) {
  constexpr std::size_t kMiB = 1u << 20;
  support::Runtime rt;
  FakeService fake;
  // The provider is called again with the number of bytes sent so far. It writes 1 MiB at offsets
  // 0 to 64 MiB, 65 pieces in all, which is one more than the 64 MiB cap allows.
  fake.raw_route("GET", "/endless", [](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
      static const std::string chunk(kMiB, 'x');
      if (offset >= 65 * kMiB) {
        sink.done();
        return true;
      }
      return sink.write(chunk.data(), chunk.size());
    });
  });
  // Zeros compress so well that 65 MiB fits in less than 1 MiB. A cap that counted bytes on the
  // wire would let this answer through.
  const std::string packed = tarvo::testing::gzip(std::string(65 * kMiB, '\0'));
  ASSERT_LT(packed.size(), kMiB);
  fake.route("GET", "/bomb",
             FakeAnswer{200, packed, "application/octet-stream", {{"Content-Encoding", "gzip"}}});

  auto client = plain_client();
  for (const char* path : {"/endless", "/bomb"}) {
    for (bool streamed : {false, true}) {
      SCOPED_TRACE(std::string(path) + (streamed ? " to a sink" : " kept"));
      std::size_t sunk = 0;
      auto [c, request] = client->get(fake.origin() + path).split();
      ASSERT_TRUE(request.has_value());
      auto response = streamed
                          ? run_on(rt, c->execute_to(*request,
                                                     [&](std::string_view chunk) -> support::Result<void> {
                                                       sunk += chunk.size();
                                                       return {};
                                                     }))
                          : run_on(rt, c->execute(*request));
      ASSERT_FALSE(response.has_value());
      EXPECT_EQ(response.error().message(), "response too large");
      EXPECT_TRUE(response.error().is(support::ErrorKind::TooLarge));
      // Pieces may reach the sink before the limit is hit, so a failed transfer can leave partial
      // data behind, but no more than the cap. When the body is kept, the counter stays 0.
      EXPECT_LE(sunk, 64 * kMiB);
    }
  }

  // Within the cap the same stream arrives whole, in pieces, at the sink.
  auto [c, request] = client->get(fake.origin() + "/endless").body_cap(66 * kMiB).split();
  std::size_t sunk = 0;
  auto whole = run_on(rt, c->execute_to(*request, [&](std::string_view chunk) -> support::Result<void> {
    sunk += chunk.size();
    return {};
  }));
  ASSERT_TRUE(whole.has_value()) << whole.error().one_line();
  EXPECT_EQ(sunk, 65 * kMiB);
  EXPECT_TRUE(whole->body.empty());
}

// An error answer is read only for its message: its body is kept up to 1 MiB, the rest is
// dropped and the error that reports it says so. A success answer of the same size is whole.
TEST(ResponseCap, AnErrorAnswersBodyIsCutAtOneMiB) {
  constexpr std::size_t kMiB = 1u << 20;
  struct Case {
    int status;
    std::size_t size;
    std::size_t kept;
    bool cut;
  };
  // The 404 row sits exactly on the limit: 1 MiB is kept whole and not reported as cut. The 200
  // row shows that the shorter limit depends on the status.
  const Case cases[] = {{500, 3 * kMiB, kMiB, true},
                        {404, kMiB, kMiB, false},
                        {500, 10, 10, false},
                        {200, 3 * kMiB, 3 * kMiB, false}};
  support::Runtime rt;
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} with {} bytes", c.status, c.size));
    FakeService fake;
    fake.route("GET", "/answer", FakeAnswer{c.status, std::string(c.size, '{'), "application/json"});
    auto response = run_on(rt, plain_client()->get(fake.origin() + "/answer").send());
    ASSERT_TRUE(response.has_value()) << response.error().one_line();
    EXPECT_EQ(response->status, c.status);
    EXPECT_EQ(response->body.size(), c.kept);
    EXPECT_EQ(response->body_cut, c.cut);
    if (c.status == 200) continue;
    // The response is moved away here, so the checks on its status, size and cut flag have to come
    // first.
    auto checked = tarvo::client::check_response(std::move(*response));
    ASSERT_FALSE(checked.has_value());
    EXPECT_EQ(checked.error().message().ends_with("(the answer's body was cut at 1 MiB)"), c.cut)
        << checked.error().message();
  }
}

TEST(StallGuard, EndsATransferThatStopsSending) {
  support::Runtime rt;
  FakeService fake;
  auto gate = std::make_shared<tarvo::testing::Gate>();
  fake.raw_route("GET", "/stall", [gate](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/plain", [gate](size_t offset, httplib::DataSink& sink) {
      // The first call sends one byte, so the transfer has really begun; the second waits at the
      // gate, and the silence lasts beyond the one-second limit.
      if (offset == 0) return sink.write("x", 1);
      gate->hold();
      sink.done();
      return true;
    });
  });
  http::Limits limits;
  limits.stall_time = 1s;
  auto response = run_on(rt, plain_client(limits)->get(fake.origin() + "/stall").send());
  // Released before the assertions, because a fatal one leaves the test at once and the fake's
  // handler would still be waiting.
  gate->release();
  ASSERT_FALSE(response.has_value());
  EXPECT_TRUE(response.error().is(support::ErrorKind::Timeout)) << response.error().one_line();
}

// A runtime destroyed while its request is in flight ends that request: by the time the
// destructor returns, the awaiting coroutine is gone and nothing is posted into the freed
// runtime later. Another runtime's request in flight at the same time is untouched.
TEST(Shutdown, ARuntimeDestroyedMidRequestEndsOnlyItsOwnTransfers) {
  FakeService fake;
  auto gate = std::make_shared<tarvo::testing::Gate>();
  fake.route("GET", "/held", [gate](const tarvo::testing::RecordedRequest&) {
    gate->hold();
    return FakeAnswer{200, "late"};
  });
  auto client = plain_client();
  const std::string url = fake.origin() + "/held";

  support::Runtime survivor;
  std::promise<support::Result<http::Response>> survivor_answer;
  auto survivor_future = survivor_answer.get_future();
  survivor.spawn(
      [&]() -> asio::awaitable<void> { survivor_answer.set_value(co_await client->get(url).send()); });

  // Both flags are written on a runtime's thread and read here, hence atomic. frame_gone alone
  // could also mean a normal finish; resumed staying false rules that out.
  std::atomic<bool> frame_gone = false;
  std::atomic<bool> resumed = false;
  {
    support::Runtime doomed;
    doomed.spawn([&]() -> asio::awaitable<void> {
      // Lives in the coroutine frame from before the await, so its destructor runs when the frame
      // is destroyed even if the await never returns.
      struct OnDestroy {
        std::atomic<bool>& flag;
        ~OnDestroy() { flag = true; }
      } on_destroy{frame_gone};
      (void)co_await client->get(url).send();
      resumed = true;
    });
    // Both requests must have reached the fake before the block ends; otherwise doomed could be
    // destroyed with nothing in flight and the test would prove nothing.
    ASSERT_TRUE(gate->wait_for_arrivals(2));
  }
  EXPECT_TRUE(frame_gone);
  EXPECT_FALSE(resumed);

  gate->release();  // the held answers go out now, one of them to a runtime that is gone
  ASSERT_EQ(survivor_future.wait_for(30s), std::future_status::ready);
  auto answer = survivor_future.get();
  ASSERT_TRUE(answer.has_value()) << answer.error().one_line();
  EXPECT_EQ(answer->body, "late");
  // The engine goes on serving new runtimes.
  support::Runtime next;
  fake.route("GET", "/ping", FakeAnswer{200, "pong"});
  auto ping = run_on(next, client->get(fake.origin() + "/ping").send());
  ASSERT_TRUE(ping.has_value()) << ping.error().one_line();
  EXPECT_EQ(ping->body, "pong");
}

TEST(Connections, RequestsInARowShareOneConnection) {
  support::Runtime rt;
  FakeService fake;
  fake.route("GET", "/ping", FakeAnswer{200, "pong"});
  auto client = plain_client();
  // run_on finishes one request before the next starts, so a single connection is enough for 20;
  // requests that overlap could need more.
  for (int i = 0; i < 20; ++i) {
    auto response = run_on(rt, client->get(fake.origin() + "/ping").send());
    ASSERT_TRUE(response.has_value()) << response.error().one_line();
    ASSERT_EQ(response->body, "pong");
  }
  EXPECT_EQ(fake.requests_to("/ping").size(), 20u);
  EXPECT_EQ(fake.connections(), 1u);
}

TEST(RequestBuilder, QueriesHeadersAndCopies) {
  support::Runtime rt;
  FakeService fake;
  fake.route("GET", "/q", FakeAnswer{200, "ok"});
  auto client = plain_client();
  // The query already in the URL stays first. A space becomes "+", "&" becomes %26, "/" becomes
  // %2F, the two UTF-8 bytes become %C3%A9, and an empty value still gives "e=".
  auto builder = client->get(fake.origin() + "/q?x=1").query("name", "a b&c/\xC3\xA9").query("e", "");
  // Sending consumes the builder, so the copy has to be taken before.
  auto copy = builder.try_clone();
  ASSERT_TRUE(copy.has_value());
  ASSERT_TRUE(run_on(rt, std::move(builder).send()).has_value());
  ASSERT_TRUE(run_on(rt, std::move(*copy).send()).has_value());
  auto seen = fake.requests_to("/q");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].query, "x=1&name=a+b%26c%2F%C3%A9&e=");
  EXPECT_EQ(seen[1].query, seen[0].query);

  // A refused header or URL waits in the builder and is what sending returns; the value
  // is never quoted.
  auto bad_header = run_on(rt, client->get(fake.origin() + "/q").header("X", "a\nb-secret").send());
  ASSERT_FALSE(bad_header.has_value());
  EXPECT_EQ(bad_header.error().message(), "invalid header value");
  auto bad_url = run_on(rt, client->get("not a url").send());
  ASSERT_FALSE(bad_url.has_value());
  EXPECT_EQ(bad_url.error().message(), "invalid URL");
  EXPECT_EQ(fake.requests_to("/q").size(), 2u);
}

// The certificate switch covers the service's own origins only; a certificate the test
// trusts is accepted for the name it was issued for, and no other.
TEST(Tls, CertificatesAreVerifiedUnlessTheSwitchCoversTheOrigin) {
  struct Case {
    const char* name;
    const char* san;
    bool switch_on;
    bool at_api_origin;
    bool trusted;
    bool accepted;
  };
  const Case cases[] = {
      {"switch off", "IP:127.0.0.1", false, true, false, false},
      {"switch on, API origin", "IP:127.0.0.1", true, true, false, true},
      {"switch on, other origin", "IP:127.0.0.1", true, false, false, false},
      {"trusted certificate", "IP:127.0.0.1", false, false, true, true},
      {"trusted, other name", "DNS:other.example", false, false, true, false},
  };
  support::Runtime rt;
  tarvo_log::LogCapture logs;
  support::testing::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto cert = tarvo::testing::TestCertificate::make(dir.path().string(), c.san);
    // target always uses TLS and receives the request. elsewhere serves as the configured service
    // in the rows where target must not count as the service's own origin.
    FakeService target(cert);
    FakeService elsewhere;
    target.route("GET", "/tarvo-api/ping", FakeAnswer{200, "pong"});
    tarvo::testing::ServiceScope scope(c.at_api_origin ? target.service_config()
                                                       : elsewhere.service_config());
    tarvo::data::get_data_mut()->accept_invalid_cert = c.switch_on;
    auto builder = tarvo::client::http_client_builder();
    // Trust covers the issuer, not the name: in the last row the certificate is trusted but issued
    // for other.example, while the connection goes to 127.0.0.1.
    if (c.trusted) builder.ca_file(cert.cert_path);
    auto client = support::must(builder.build(), "client");
    auto response = run_on(rt, client->get(target.origin() + "/tarvo-api/ping").send());
    EXPECT_EQ(response.has_value(), c.accepted) << (response ? "" : response.error().one_line());
    if (!c.accepted) {
      ASSERT_FALSE(response.has_value());
      EXPECT_TRUE(response.error().is(support::ErrorKind::Network));
    }
  }

  // Each process warns once, however many clients it builds with the switch on.
  std::size_t warnings = 0;
  for (const auto& r : logs.records())
    if (r.level == tarvo_log::Level::Warn && r.target == "tarvo::client" && r.message &&
        r.message->find("accept_invalid_cert") != std::string::npos)
      ++warnings;
  // Two rows turn the switch on, so one warning per client would give 2. The capture has to start
  // before the first such client in this process, since the warning is not repeated.
  EXPECT_EQ(warnings, 1u);
}

TEST(Urls, OriginsFillDefaultPortsAndLowerTheHost) {
  struct Case {
    const char* url;
    http::Origin origin;
  };
  // Scheme, host and port make up the origin and the path is left out. A missing port becomes 443
  // or 80 by scheme, so the first two rows are equal.
  const Case cases[] = {
      {"https://H.Example/x", {"https", "h.example", 443}},
      {"https://h.example:443/x", {"https", "h.example", 443}},
      {"http://h.example/x", {"http", "h.example", 80}},
      {"https://h.example:8443", {"https", "h.example", 8443}},
  };
  for (const auto& c : cases) {
    auto origin = http::origin_of(c.url);
    ASSERT_TRUE(origin.has_value()) << c.url;
    EXPECT_EQ(*origin, c.origin) << c.url;
  }
  // "../c" starts from the directory "/a/", goes up to "/" and gives "/c"; the base's query is
  // dropped. A location with a scheme of its own replaces the base entirely.
  EXPECT_EQ(support::must(http::resolve_location("https://h/a/b?q", "../c"), "loc"), "https://h/c");
  EXPECT_EQ(support::must(http::resolve_location("https://h/a", "rilo://gw/f"), "loc"), "rilo://gw/f");
}

}  // namespace
