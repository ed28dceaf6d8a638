#pragma once
// The multiplayer server address of the settings: a host with a port, an IPv6 host in
// brackets with a port, or a host name whose SRV record gives both.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "support/error.h"

namespace tarvo_mp_client {

// Connect to this host (brackets removed from an IPv6 host) and port.
struct HostPort {
  std::string host;
  std::uint16_t port = 0;
  friend bool operator==(const HostPort&, const HostPort&) = default;
};

// Look up the SRV records of this name; the first record gives host and port.
struct SrvName {
  std::string name;  // "_tarvo._tcp." and the host
  friend bool operator==(const SrvName&, const SrvName&) = default;
};

using ServerTarget = std::variant<HostPort, SrvName>;

// The address read as a URI authority ([user@]host[:port]). Fails with "Invalid server
// address" (caused by what the authority parser found wrong), or with "Bare IP address is
// not supported" for an IP address without a port, for which no SRV record exists.
support::Result<ServerTarget> parse_server_address(std::string_view address);

}  // namespace tarvo_mp_client
