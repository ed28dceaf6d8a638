#pragma once
// Stand-ins for the client's seams: a clock that moves only when the test says, and a
// resolver that answers from tables, so no test waits real seconds or asks a name server.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include "mp-client/clock.h"
#include "mp-client/resolver.h"

namespace tarvo_mp_client::testing {

// Time stands still until advance(). A sleeper looks at the time once per real
// millisecond, so an advance wakes it within about that.
class ManualClock final : public Clock {
 public:
  duration now() const override { return duration(now_.load()); }
  void advance(duration d) { now_.fetch_add(d.count()); }

  asio::awaitable<void> sleep_for(duration d) override {
    const duration deadline = now() + d;
    struct Count {
      std::atomic<std::size_t>& n;
      explicit Count(std::atomic<std::size_t>& c) : n(c) { ++n; }
      ~Count() { --n; }
    } count(sleepers_);
    asio::steady_timer timer(co_await asio::this_coro::executor);
    while (now() < deadline) {
      timer.expires_after(std::chrono::milliseconds(1));
      co_await timer.async_wait(asio::use_awaitable);
    }
  }

  std::size_t sleepers() const { return sleepers_.load(); }
  // True once at least `n` sleeps are in progress, false after `limit` of real time.
  bool wait_for_sleepers(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(5)) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (sleepers() < n) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }

 private:
  std::atomic<std::int64_t> now_{0};
  std::atomic<std::size_t> sleepers_{0};
};

// Answers from its tables and notes what was asked. A host endpoint with port 0 takes
// the port asked for.
class FakeResolver final : public Resolver {
 public:
  void set_srv(const std::string& name, support::Result<std::vector<SrvRecord>> answer) {
    std::lock_guard lock(mutex_);
    srv_.insert_or_assign(name, std::move(answer));
  }
  void set_host(const std::string& name, std::vector<asio::ip::tcp::endpoint> endpoints) {
    std::lock_guard lock(mutex_);
    hosts_.insert_or_assign(name, std::move(endpoints));
  }
  std::vector<std::string> asked() const {
    std::lock_guard lock(mutex_);
    return asked_;
  }

  asio::awaitable<support::Result<std::vector<SrvRecord>>> srv(std::string name) override {
    std::lock_guard lock(mutex_);
    asked_.push_back("srv " + name);
    const auto it = srv_.find(name);
    if (it == srv_.end()) co_return support::fail("SRV lookup failed: no such name");
    co_return it->second;
  }
  asio::awaitable<support::Result<std::vector<asio::ip::tcp::endpoint>>> host(std::string name,
                                                                              std::uint16_t port) override {
    std::lock_guard lock(mutex_);
    asked_.push_back("host " + name + ":" + std::to_string(port));
    std::vector<asio::ip::tcp::endpoint> out;
    if (const auto it = hosts_.find(name); it != hosts_.end()) {
      for (auto e : it->second) {
        if (e.port() == 0) e.port(port);
        out.push_back(e);
      }
    }
    co_return out;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, support::Result<std::vector<SrvRecord>>> srv_;
  std::map<std::string, std::vector<asio::ip::tcp::endpoint>> hosts_;
  std::vector<std::string> asked_;
};

}  // namespace tarvo_mp_client::testing
