// The SRV answer parser on arbitrary bytes, as a name server could send them: it must fail
// with one of its texts or give records whose targets are plain names.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "mp-client/resolver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto records = tarvo_mp_client::parse_srv_answer({data, size});
  if (!records) {
    const std::string_view m = records.error().message();
    if (m != "No SRV records found" && !m.starts_with("SRV lookup failed: ")) std::abort();
    return 0;
  }
  if (records->empty()) std::abort();
  for (const auto& r : *records) {
    if (!r.target.empty() && r.target.back() == '.') std::abort();
  }
  return 0;
}
