// Any text as each of the settings page's three text fields: every check ends with an
// answer; an accepted server address holds no "/", "?" or "#"; an accepted gateway is an
// https address with a host that is accepted again as itself; an accepted Discord id is
// empty or 17 to 20 digits.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/page/settings.h"
#include "support/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace s = tarvo::page::settings;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (s::is_valid_mp_address(text) && (text.empty() || text.find_first_of("/?#") != std::string_view::npos))
    std::abort();

  if (auto gateway = s::accept_gateway(text)) {
    auto url = support::parse_url(*gateway);
    if (!url || url->scheme != "https" || !url->host || url->host->empty()) std::abort();
    auto again = s::accept_gateway(*gateway);
    if (!again || *again != *gateway) std::abort();
  }

  if (auto id = s::accept_discord_id(text)) {
    if (!id->empty() && (id->size() < 17 || id->size() > 20)) std::abort();
    for (char c : *id)
      if (c < '0' || c > '9') std::abort();
  }
  return 0;
}
