// Any text as a deep link: it must end with a link or an error, and an accepted link,
// written back in the program's own scheme, must read as the same link.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/deeplink.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tarvo::deeplink::LinkHosts hosts{"www.tarvo.example", "api.tarvo.example"};
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto link = tarvo::deeplink::parse_deeplink(text, hosts);
  if (!link) return 0;
  auto again = tarvo::deeplink::parse_deeplink(tarvo::deeplink::deeplink_text(*link), hosts);
  if (!again || !(*again == *link)) std::abort();
  return 0;
}
