// Reads the settings record from arbitrary JSON; whatever reads must write and read back
// to the same record.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto config = engine::config::read_config(text);
  if (!config) return 0;
  auto written = engine::config::write_config(*config);
  if (!written) std::abort();
  auto again = engine::config::read_config(*written);
  if (!again || !(*again == *config)) std::abort();
  return 0;
}
