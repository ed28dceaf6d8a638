#include "parse/process_lines.h"

#include "chart/parse/chart.h"
#include "parse/process.h"

namespace chart::parse {

void process_lines(std::vector<core::JudgeLine>& lines) {
  // A chart with many notes sorts its lines' times on several threads.
  std::vector<std::size_t> weights(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) weights[i] = 1 + lines[i].notes.size();
  mark_multiple_notes(lines, LineRuns(std::move(weights)));
}

}  // namespace chart::parse
