#pragma once
// What every parsed chart must hold for the model, checked by the chart-format fuzz
// targets: finite note times, heights and speeds, and floor positions that are numbers.

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "chart/parse/chart.h"
#include "parse/process_lines.h"

namespace chart::testing {

// Aborts (so the fuzzer keeps the input) when a parsed chart breaks what the model needs;
// then marks the lines once more, which must change nothing but flags.
inline void check_parsed_chart(parse::ParsedChart& chart) {
  auto fail = [](const char* what) {
    std::fprintf(stderr, "parsed chart holds %s\n", what);
    std::abort();
  };
  if (!std::isfinite(chart.offset)) fail("a non-finite offset");
  for (auto& line : chart.lines) {
    for (const auto& k : line.height.keyframes()) {
      if (!std::isfinite(k.value) || std::isnan(k.time)) fail("a floor position that is not finite");
    }
    for (const auto& n : line.notes) {
      if (!std::isfinite(n.time) || !std::isfinite(n.height) || !std::isfinite(n.speed)) {
        fail("a note time, height or speed that is not finite");
      }
      if (n.kind.is_hold() && (!std::isfinite(n.kind.end_time) || !std::isfinite(n.kind.end_height))) {
        fail("a hold end that is not finite");
      }
    }
  }
  parse::process_lines(chart.lines);
}

}  // namespace chart::testing
