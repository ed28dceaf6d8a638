// Reads arbitrary text as info.yml. A description that reads must write, and what it
// writes must read back to the same description.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "chart/info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto info = chart::read_chart_info(text);
  if (!info) return 0;
  auto written = chart::write_chart_info(*info);
  if (!written) {
    std::fprintf(stderr, "a description that reads does not write: %s\n", written.error().message().c_str());
    std::abort();
  }
  auto back = chart::read_chart_info(*written);
  if (!back || !(*back == *info)) {
    std::fprintf(stderr, "written description does not read back:\n%s\n%s\n", written->c_str(),
                 back ? "(different record)" : back.error().message().c_str());
    std::abort();
  }
  return 0;
}
