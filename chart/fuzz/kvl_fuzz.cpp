// Arbitrary bytes through format detection and the official-format reader up to the parsed chart,
// whose notes must then be fit for the model.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "chart/parse/kvl/kvl.h"
#include "chart/parse/detect.h"
#include "chart/testing/parsed_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)chart::parse::detect_format(chart::ChartInfo{}, bytes);
  auto chart = chart::parse::read_kvl_chart_lines(bytes);
  if (chart) chart::testing::check_parsed_chart(*chart);
  return 0;
}
