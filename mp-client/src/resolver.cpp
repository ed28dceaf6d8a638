/*
 * Looks up SRV records and host addresses, and makes the blocking SRV query awaitable. `srv` runs
 * its lookup as a blocking job and races the result against a timer. `lookup_srv` does one query
 * with a resolver state of its own and hands the raw reply to `parse_srv_answer`, which needs
 * nothing but the bytes. Failures come back as results: NotFound when there are no SRV records,
 * Network otherwise.
 */
#include "mp-client/resolver.h"

#include <arpa/nameser.h>
#include <resolv.h>

#include <netdb.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>

#include <asio/experimental/as_tuple.hpp>
#include <asio/experimental/concurrent_channel.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <fmt/format.h>

#include "first_of.h"
#include "support/runtime.h"

namespace tarvo_mp_client {

namespace {

std::unexpected<support::Error> lookup_failed(std::string_view reason) {
  return support::failf(support::ErrorKind::Network, "SRV lookup failed: {}", reason);
}

std::string_view rcode_text(int rcode) {
  switch (rcode) {
    case ns_r_formerr:
      return "format error";
    case ns_r_servfail:
      return "server failure";
    case ns_r_nxdomain:
      return "no such name";
    case ns_r_notimpl:
      return "not implemented";
    case ns_r_refused:
      return "refused";
    default:
      return "error response";
  }
}

// Reads two bytes in network order: 0x14 0x50 gives 0x1450, which is 5200. The caller must have
// checked that both bytes exist.
std::uint16_t be16(const unsigned char* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

}  // namespace

support::Result<std::vector<SrvRecord>> parse_srv_answer(std::span<const std::uint8_t> message) {
  // The ns_* parser takes the length as an int, so a larger size must be turned away before the
  // cast.
  if (message.size() > INT_MAX) return lookup_failed("answer too large");
  ns_msg handle;
  if (ns_initparse(message.data(), static_cast<int>(message.size()), &handle) < 0) {
    return lookup_failed("malformed answer");
  }
  if (const int rcode = ns_msg_getflag(handle, ns_f_rcode); rcode != ns_r_noerror) {
    return lookup_failed(rcode_text(rcode));
  }
  std::vector<SrvRecord> out;
  const int count = ns_msg_count(handle, ns_s_an);
  for (int i = 0; i < count; ++i) {
    ns_rr rr;
    if (ns_parserr(&handle, ns_s_an, i, &rr) < 0) return lookup_failed("malformed answer");
    // An answer section can hold other records too, such as the CNAMEs that led to the name. They
    // are skipped, and an answer made of nothing else ends as NotFound.
    if (ns_rr_type(rr) != ns_t_srv || ns_rr_class(rr) != ns_c_in) continue;
    const unsigned char* rdata = ns_rr_rdata(rr);
    const int rdlen = ns_rr_rdlen(rr);
    // Three 16-bit fields take 6 bytes and the shortest target, the root name, takes one more. The
    // check must come before the reads at offsets 0 to 6.
    if (rdlen < 7) return lookup_failed("malformed SRV record");
    char name[NS_MAXDNAME];
    // The target may point back into the message (name compression), so it is expanded
    // against the whole message, bounded by its end.
    if (dn_expand(ns_msg_base(handle), ns_msg_end(handle), rdata + 6, name, sizeof name) < 0) {
      return lookup_failed("malformed SRV target");
    }
    SrvRecord r{be16(rdata), be16(rdata + 2), be16(rdata + 4), name};
    while (!r.target.empty() && r.target.back() == '.') r.target.pop_back();
    out.push_back(std::move(r));
  }
  if (out.empty()) return support::fail("No SRV records found", support::ErrorKind::NotFound);
  return out;
}

support::Result<std::vector<SrvRecord>> lookup_srv(const std::string& name, const SrvLookupOptions& options) {
  // A state per call, not the process-wide one, lets lookups run on several threads at once.
  // res_ninit expects it zeroed.
  struct __res_state state;
  std::memset(&state, 0, sizeof state);
  if (res_ninit(&state) != 0) return lookup_failed("resolver set-up failed");
  // Releases the state on each return below. It is built only once res_ninit has succeeded.
  struct Close {
    struct __res_state* s;
    ~Close() { res_nclose(s); }
  } close{&state};

  if (!options.name_servers.empty()) {
    // The given servers replace those res_ninit read from the system, and the state's array has
    // room for MAXNS. With MAXNS at 3, a list of five uses its first three.
    const std::size_t n = std::min<std::size_t>(options.name_servers.size(), MAXNS);
    for (std::size_t i = 0; i < n; ++i) {
      sockaddr_in& a = state.nsaddr_list[i];
      std::memset(&a, 0, sizeof a);
      a.sin_family = AF_INET;
      a.sin_port = htons(options.name_servers[i].port);
      if (inet_pton(AF_INET, options.name_servers[i].address.c_str(), &a.sin_addr) != 1) {
        return lookup_failed("invalid name server");
      }
    }
    state.nscount = static_cast<int>(n);
  }
  // The resolver counts in whole seconds, so 1500 ms becomes 2. The clamp turns 0 into 1 and five
  // minutes into 60.
  const auto seconds = std::chrono::ceil<std::chrono::seconds>(options.timeout).count();
  state.retrans = static_cast<int>(std::clamp<std::int64_t>(seconds, 1, 60));
  state.retry = std::max(1, options.attempts);

  std::vector<std::uint8_t> answer(NS_MAXMSG);
  const int size =
      res_nquery(&state, name.c_str(), ns_c_in, ns_t_srv, answer.data(), static_cast<int>(answer.size()));
  if (size < 0) {
    // res_nquery also returns -1 for an error reply or an empty answer, and leaves the cause here.
    // A name that exists without SRV records is NotFound, while a name that does not exist is a
    // Network error.
    switch (state.res_h_errno) {
      case NO_DATA:
        return support::fail("No SRV records found", support::ErrorKind::NotFound);
      case HOST_NOT_FOUND:
        return lookup_failed("no such name");
      case TRY_AGAIN:
        return lookup_failed("no answer from the name servers");
      default:
        return lookup_failed("the name servers refused or failed");
    }
  }
  // The reported size can exceed the buffer when the reply was cut short, so it is capped and the
  // resize never adds bytes.
  answer.resize(static_cast<std::size_t>(std::min(size, static_cast<int>(answer.size()))));
  return parse_srv_answer(answer);
}

asio::awaitable<support::Result<std::vector<SrvRecord>>> SystemResolver::srv(std::string name) {
  using Channel =
      asio::experimental::concurrent_channel<void(asio::error_code, support::Result<std::vector<SrvRecord>>)>;
  const auto executor = co_await asio::this_coro::executor;
  // One channel per lookup: a late result lands in it unread.
  auto channel = std::make_shared<Channel>(executor, 1);
  // The job owns copies of all it uses and does not touch `this`, because it can outlive both this
  // coroutine and the resolver. Running out of time does not stop it.
  support::current_runtime("SystemResolver::srv")
      .spawn_blocking([channel, name = std::move(name), options = options_, lookup = lookup_] {
        channel->try_send(asio::error_code(), lookup(name, options));
      });
  // The deadline leaves time for each attempt at each server: 2 s, 2 attempts and 3 servers give
  // 12 s. Without a list of its own the system's is in use, so its largest length is assumed.
  const std::size_t servers = options_.name_servers.empty() ? MAXNS : options_.name_servers.size();
  auto answer = channel->async_receive(asio::experimental::as_tuple(asio::use_awaitable));
  auto timeout =
      clock_->sleep_for(options_.timeout * std::max(1, options_.attempts) * static_cast<long>(servers));
  auto outcome = co_await detail::first_of(std::move(answer), std::move(timeout));
  if (outcome.index() == 1) co_return lookup_failed("no answer from the name servers");
  auto [ec, result] = std::move(std::get<0>(outcome));
  if (ec) co_return lookup_failed("the lookup was abandoned");
  co_return std::move(result);
}

asio::awaitable<support::Result<std::vector<asio::ip::tcp::endpoint>>> SystemResolver::host(
    std::string name, std::uint16_t port) {
  asio::ip::tcp::resolver resolver(co_await asio::this_coro::executor);
  const std::string service = std::to_string(port);
  // The port is already a number, so numeric_service spares a lookup of service names.
  auto [ec, results] =
      co_await resolver.async_resolve(name, service, asio::ip::tcp::resolver::numeric_service,
                                      asio::experimental::as_tuple(asio::use_awaitable));
  std::vector<asio::ip::tcp::endpoint> out;
  // A name the system does not know gives no address: the connect says so.
  if (ec == asio::error::host_not_found || ec == asio::error::no_data) co_return out;
  if (ec) co_return support::fail(ec.message(), support::ErrorKind::Network);
  for (const auto& entry : results) out.push_back(entry.endpoint());
  co_return out;
}

std::shared_ptr<Resolver> process_resolver() {
  static std::once_flag once;
  static std::shared_ptr<Resolver> resolver;
  std::call_once(once, [] { resolver = std::make_shared<SystemResolver>(); });
  return resolver;
}

}  // namespace tarvo_mp_client
