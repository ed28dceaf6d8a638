// Arbitrary bytes through format detection and the PEC reader up to the parsed chart,
// whose notes must then be fit for the model; and the text read in runs on several
// threads, which must give what a reading in order gives.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "chart/parse/detect.h"
#include "chart/parse/pec/pec.h"
#include "chart/testing/parsed_checks.h"

namespace {

std::string outcome(const support::Result<chart::parse::PecText>& r) {
  if (!r) return r.error().one_line();
  return std::to_string(r->offset) + " " + std::to_string(r->tempo.size()) + " " +
         std::to_string(r->lines.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)chart::parse::detect_format(chart::ChartInfo{}, bytes);
  auto chart = chart::parse::read_pec_chart(bytes);
  if (chart) chart::testing::check_parsed_chart(*chart);

  const auto in_order = chart::parse::read_pec_text(bytes, 1);
  const auto in_runs = chart::parse::read_pec_text(bytes, 3);
  if (outcome(in_order) != outcome(in_runs) || (in_order && in_order->lines != in_runs->lines)) {
    std::fprintf(stderr, "runs read otherwise than in order:\n%s\n%s\n", outcome(in_order).c_str(),
                 outcome(in_runs).c_str());
    std::abort();
  }
  return 0;
}
