#include "engine/parse/process_lines.h"

#include "engine/parse/chart.h"
#include "engine/parse/process.h"

namespace quil::parse {

void process_lines(std::vector<core::JudgeLine>& lines) {
  // A chart with many notes sorts its lines' times on several threads.
  std::vector<std::size_t> weights(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) weights[i] = 1 + lines[i].notes.size();
  mark_multiple_notes(lines, LineRuns(std::move(weights)));
}

}  // namespace quil::parse
