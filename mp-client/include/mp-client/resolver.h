#pragma once
// DNS SRV answers for server addresses without a port.

#include <arpa/inet.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>

#include "mp-client/clock.h"
#include "support/error.h"

namespace tarvo_mp_client {

struct SrvRecord {
  std::uint16_t priority = 0;
  std::uint16_t weight = 0;
  std::uint16_t port = 0;
  std::string target;  // without trailing dots
  friend bool operator==(const SrvRecord&, const SrvRecord&) = default;
};

// The SRV records of a DNS answer message, in answer order (priority and weight are the
// caller's to weigh; the client takes the first). Other record types in the answer are
// skipped. "No SRV records found" when there are none, NODATA included; "SRV lookup
// failed: " and a short reason for an error code or a malformed message.
support::Result<std::vector<SrvRecord>> parse_srv_answer(std::span<const std::uint8_t> message);

struct SrvLookupOptions {
  struct NameServer {
    std::string address;  // IPv4, dotted
    std::uint16_t port = 53;
  };
  // Empty: the system's resolver configuration.
  std::vector<NameServer> name_servers;
  // Per try. The C library counts whole seconds, so lookup_srv rounds up; the resolver
  // seam (SystemResolver) keeps to the exact time and gives up on a lookup that runs over.
  std::chrono::milliseconds timeout{5000};
  int attempts = 2;
};

// Looks the SRV records of `name` up with the resolver of the C library, with a resolver
// state of its own (a shared one is not thread-safe). It blocks: run it on the blocking
// pool. The texts are those of parse_srv_answer; an unreadable name-server address is
// "SRV lookup failed: invalid name server".
support::Result<std::vector<SrvRecord>> lookup_srv(const std::string& name, const SrvLookupOptions& options);

// How the client finds its server: the SRV records of a name, and the endpoints of a
// host. Tests pass their own; the game uses the process's one.
class Resolver {
 public:
  virtual ~Resolver() = default;
  // The SRV records of `name` in answer order. Failures carry the texts of
  // parse_srv_answer ("No SRV records found", "SRV lookup failed: ...").
  virtual asio::awaitable<support::Result<std::vector<SrvRecord>>> srv(std::string name) = 0;
  // The endpoints of a host name or IP address, in the order a connect tries them. An
  // empty list is no failure here: the connect reports it.
  virtual asio::awaitable<support::Result<std::vector<asio::ip::tcp::endpoint>>> host(std::string name,
                                                                                      std::uint16_t port) = 0;
};

// SRV lookups through lookup_srv on the runtime's blocking pool, host names through
// Asio's resolver (getaddrinfo, so the hosts file and the system's name servers). An SRV
// lookup that takes longer than its options allow (every try of every name server, timed
// on `clock`) fails with "SRV lookup failed: no answer from the name servers"; the blocked
// lookup ends on its own in the background.
class SystemResolver final : public Resolver {
 public:
  // The blocking SRV lookup it runs on the pool; lookup_srv but for a test that holds it.
  using SrvLookup =
      std::function<support::Result<std::vector<SrvRecord>>(const std::string&, const SrvLookupOptions&)>;
  explicit SystemResolver(SrvLookupOptions options = {}, SrvLookup lookup = lookup_srv,
                          std::shared_ptr<Clock> clock = steady_clock())
      : options_(std::move(options)), lookup_(std::move(lookup)), clock_(std::move(clock)) {}
  asio::awaitable<support::Result<std::vector<SrvRecord>>> srv(std::string name) override;
  asio::awaitable<support::Result<std::vector<asio::ip::tcp::endpoint>>> host(std::string name,
                                                                              std::uint16_t port) override;

 private:
  SrvLookupOptions options_;
  SrvLookup lookup_;
  std::shared_ptr<Clock> clock_;
};

// The process's resolver, built once on first use with the system's configuration.
std::shared_ptr<Resolver> process_resolver();

}  // namespace tarvo_mp_client
