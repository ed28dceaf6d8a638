// What the readers share: converting their lines (on several threads for a large chart),
// and the last step, which checks the links and builds the model.
#include "chart/parse/chart.h"

#include <sched.h>

#include <algorithm>
#include <optional>
#include <thread>

#include "support/panic.h"
#include "support/parallel.h"

#include "chart/parse/l10n.h"

namespace chart::parse {

std::size_t conversion_workers(std::size_t entries) {
  if (entries < PARALLEL_ENTRIES) return 1;
  // The cores this process may run on, which can be fewer than the machine has.
  std::size_t cores = std::thread::hardware_concurrency();
  cpu_set_t set;
  // On failure the hardware count stays, which may be 0 when unknown; the clamp makes that 1 and
  // holds 16 cores to 8.
  if (sched_getaffinity(0, sizeof(set), &set) == 0) cores = static_cast<std::size_t>(CPU_COUNT(&set));
  return std::clamp<std::size_t>(cores, 1, 8);
}

std::unexpected<support::Error> in_line(support::Error error, std::size_t index) {
  l10n::L10nArgs args;
  args.set("jlid", index);
  return std::unexpected(std::move(error).context(tl("judge-line-location", args)));
}

// The total weight, not the number of lines, decides whether threads are used: a few heavy lines
// can reach the limit.
LineRuns::LineRuns(std::vector<std::size_t> weights) : weights_(std::move(weights)) {
  std::size_t total = 0;
  for (std::size_t w : weights_) total += w;
  workers_ = conversion_workers(total);
}

void LineRuns::operator()(std::size_t count,
                          const std::function<void(std::size_t begin, std::size_t end)>& body) const {
  // Weights belong to lines by index, so another count would pair them wrongly.
  support::check(count == weights_.size(), "line runs asked for another number of lines");
  support::parallel_for_weighted(weights_, workers_, body);
}

// convert may run on several threads at once and must allow that. Each index writes just its own
// slots in lines and errors, so no lock is needed here.
support::Result<std::vector<core::JudgeLine>> convert_lines(
    const LineRuns& runs, const std::function<support::Result<core::JudgeLine>(std::size_t)>& convert) {
  const std::size_t n = runs.size();
  std::vector<core::JudgeLine> lines(n);
  std::vector<std::optional<support::Error>> errors(n);
  runs(n, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      auto line = convert(i);
      if (line) {
        lines[i] = std::move(*line);
      } else {
        errors[i] = std::move(line).error();
      }
    }
  });
  // Looking in index order after the runs are done makes the lowest failing line the one reported,
  // whichever thread finished first.
  for (std::size_t i = 0; i < n; ++i) {
    if (errors[i]) return in_line(std::move(*errors[i]), i);
  }
  return lines;
}

support::Result<core::ChartModel> build_chart(ParsedChart chart, core::ChartExtra extra) {
  // The check comes before the moves below, while the lines and extra are still whole, and a
  // failure means no model is built.
  TRY(core::check_chart_links(chart.lines, extra));
  return core::ChartModel(chart.offset, std::move(chart.lines), std::move(chart.bpm), chart.settings,
                          std::move(extra), {});
}

}  // namespace chart::parse
