#pragma once
// Deep links handed to the game: by the command line of a start, or by a later start
// through the running instance's socket. The main scene takes them each frame.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "support/error.h"
#include "support/url.h"

namespace tarvo::deeplink {

// Replaces any pending link. Any thread.
void set_pending_deeplink(std::string link);
std::optional<std::string> take_pending_deeplink();

// A zip file to import: the answer ("_import", path) in the engine's file slot.
inline constexpr const char* kImportRequest = "_import";
void set_pending_import(std::string path);

// Import the chart package at `src` (http or https).
struct ImportLink {
  support::Url src;
  // `src` lies on the service's own host over https, without a port of its own.
  bool on_service_host = false;
  bool operator==(const ImportLink&) const = default;
};
// Open the service's chart with this number.
struct ChartLink {
  std::int32_t id = 0;
  bool operator==(const ChartLink&) const = default;
};
using DeepLink = std::variant<ImportLink, ChartLink>;

struct LinkHosts {
  // The service's web site: links on it under "/dlink/" are deep links too.
  std::string web_host;
  // The host of the service's API.
  std::string service_host;
};
// The web host this build was configured with (TARVO_WEB_HOST).
std::string service_web_host();

support::Result<DeepLink> parse_deeplink(std::string_view text, const LinkHosts& hosts);
// The link in the program's own scheme that parses back to `link`.
std::string deeplink_text(const DeepLink& link);

}  // namespace tarvo::deeplink
