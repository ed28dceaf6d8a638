// The C library's resolver against a fake name server on 127.0.0.1, never the machine's
// own configuration.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>

#include "dns_message.h"
#include "mp-client/resolver.h"
#include "mp-client/testing/fakes.h"
#include "support/runtime.h"
#include "support/testing/eventually.h"

namespace mpc = tarvo_mp_client;
using namespace dns_test;

namespace {

// Answers one query with a response of the given code and answers, under the query's id;
// without a code it reads the query and says nothing.
class FakeNameServer {
 public:
  FakeNameServer(std::optional<unsigned> rcode, std::vector<Answer> answers) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    timeval limit{5, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    thread_ = std::thread([this, rcode, answers = std::move(answers)] {
      std::uint8_t query[512];
      sockaddr_in from{};
      socklen_t from_len = sizeof from;
      const ssize_t n =
          ::recvfrom(fd_, query, sizeof query, 0, reinterpret_cast<sockaddr*>(&from), &from_len);
      if (n < 12 || !rcode) return;
      const Bytes reply = message(*rcode, answers, static_cast<unsigned>((query[0] << 8) | query[1]));
      ::sendto(fd_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), from_len);
    });
  }
  ~FakeNameServer() {
    thread_.join();
    ::close(fd_);
  }
  std::uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

}  // namespace

// Through the resolver seam the client uses, which keeps to the time-out exactly while the
// C library's resolver counts whole seconds.
TEST(SrvLookup, ThroughTheCLibraryResolver) {
  // Never destroyed: a lookup given up on may still block a pool thread for up to a
  // second, and the runtime's end would wait for it.
  static support::Runtime* rt = new support::Runtime();
  struct Case {
    std::string label;
    std::optional<unsigned> rcode;
    std::vector<Answer> answers;
    std::string first_target;  // when records come back
    std::string error;
    // A server that answers does so well within any time-out; only the silent one waits it out.
    std::chrono::milliseconds timeout = std::chrono::seconds(30);
  };
  const std::vector<Case> cases = {
      {"records out of priority order",
       0,
       {{33, srv_rdata(20, 0, 7001, "b.example.com")}, {33, srv_rdata(10, 0, 7000, "a.example.com")}},
       "b.example.com",
       ""},
      {"NXDOMAIN", 3, {}, "", "SRV lookup failed: no such name"},
      {"NOERROR without SRV records", 0, {}, "", "No SRV records found"},
      {"no answer in 100 ms",
       std::nullopt,
       {},
       "",
       "SRV lookup failed: no answer from the name servers",
       std::chrono::milliseconds(100)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    FakeNameServer server(c.rcode, c.answers);
    mpc::SrvLookupOptions options;
    options.name_servers = {{"127.0.0.1", server.port()}};
    options.timeout = c.timeout;
    options.attempts = 1;
    auto resolver = std::make_shared<mpc::SystemResolver>(options);
    const auto start = std::chrono::steady_clock::now();
    auto got =
        asio::co_spawn(rt->executor(), resolver->srv("_tarvo._tcp.example.com"), asio::use_future).get();
    // Waited out, the time-out given is waited in full; that it, and not the lookup's own
    // whole seconds, ends the wait is the held lookup's test below.
    const auto took = std::chrono::steady_clock::now() - start;
    if (c.timeout < std::chrono::seconds(1)) {
      EXPECT_GE(took, c.timeout);
    }
    if (c.error.empty()) {
      ASSERT_TRUE(got) << got.error().one_line();
      ASSERT_FALSE(got->empty());
      EXPECT_EQ(got->front().target, c.first_target);
      EXPECT_EQ(got->size(), c.answers.size());
    } else {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().message(), c.error);
    }
  }
}

namespace {

// The client's manual clock, noting every sleep asked of it.
class NotingClock final : public mpc::Clock {
 public:
  duration now() const override { return clock_.now(); }
  asio::awaitable<void> sleep_for(duration d) override {
    {
      std::lock_guard lock(mutex_);
      asked_.push_back(d);
    }
    co_await clock_.sleep_for(d);
  }
  void advance(duration d) { clock_.advance(d); }
  std::size_t sleepers() const { return clock_.sleepers(); }
  std::vector<duration> asked() const {
    std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  mpc::testing::ManualClock clock_;
  mutable std::mutex mutex_;
  std::vector<duration> asked_;
};

}  // namespace

// A lookup that runs over its options fails at their time-out, on the resolver's clock,
// while the blocking lookup still runs: here it is held until the answer is in, so that
// only the resolver's own time-out can have ended the wait, however slow the machine.
TEST(SrvLookup, ALookupThatRunsOverFailsWhileItStillBlocks) {
  support::Runtime rt;  // its end waits for the released lookup
  struct Held {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> ended = false;
  };
  auto held = std::make_shared<Held>();
  mpc::SrvLookupOptions options;
  options.name_servers = {{"127.0.0.1", 53}, {"127.0.0.1", 54}};
  options.timeout = std::chrono::milliseconds(20);
  options.attempts = 2;
  auto clock = std::make_shared<NotingClock>();
  auto resolver = std::make_shared<mpc::SystemResolver>(
      options,
      [held](const std::string&,
             const mpc::SrvLookupOptions&) -> support::Result<std::vector<mpc::SrvRecord>> {
        held->released.wait_for(support::testing::kHangLimit);
        held->ended = true;
        return std::vector<mpc::SrvRecord>{{10, 0, 7000, "late.example.com"}};
      },
      clock);
  auto pending = asio::co_spawn(rt.executor(), resolver->srv("_tarvo._tcp.example.com"), asio::use_future);
  ASSERT_TRUE(support::testing::eventually([&] { return clock->sleepers() == 1; }));
  // Every try of every name server, 2 × 2 × 20 ms, and nothing else: neither the C
  // library's whole seconds nor a wait of its own. The time has not moved yet, so the
  // lookup is still waiting.
  EXPECT_EQ(clock->asked(), std::vector<mpc::Clock::duration>{std::chrono::milliseconds(80)});
  EXPECT_EQ(pending.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  clock->advance(std::chrono::milliseconds(80));
  ASSERT_TRUE(support::testing::eventually(
      [&] { return pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  auto got = pending.get();
  EXPECT_FALSE(held->ended) << "the resolver waited for the lookup";
  held->release.set_value();
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().message(), "SRV lookup failed: no answer from the name servers");
  EXPECT_TRUE(support::testing::eventually([&] { return held->ended.load(); }));
}
