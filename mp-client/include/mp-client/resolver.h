#pragma once
// DNS SRV answers for server addresses without a port.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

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

}  // namespace tarvo_mp_client
