#include "engine/parse/process_lines.h"

#include "support/parallel.h"

#include "engine/parse/chart.h"
#include "engine/parse/process.h"

namespace quil::parse {

void process_lines(std::vector<core::JudgeLine>& lines) {
  // A chart with many notes sorts its lines' times on several threads.
  std::vector<std::size_t> weights(lines.size());
  std::size_t total = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) total += weights[i] = 1 + lines[i].notes.size();
  const std::size_t workers = conversion_workers(total);
  mark_multiple_notes(
      lines, [&](std::size_t, const auto& body) { support::parallel_for_weighted(weights, workers, body); });
}

}  // namespace quil::parse
