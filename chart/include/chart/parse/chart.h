#pragma once
// What every chart reader builds before the chart model: the lines with their multiple-note
// marks, the offset, the tempo list and the format's settings. The extras join at the end.

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "support/error.h"

#include "chart/core/bpm.h"
#include "chart/core/chart.h"
#include "chart/core/line.h"

namespace chart::parse {

struct ParsedChart {
  float offset = 0.0f;  // seconds
  std::vector<core::JudgeLine> lines;
  core::BpmList bpm;
  core::ChartSettings settings;
};

// Readers convert their lines on several threads once a chart holds this many entries
// (notes and events); below it, starting the threads costs about what they save.
inline constexpr std::size_t PARALLEL_ENTRIES = 20'000;
// The threads a reader converts a chart of `entries` entries on: one below
// PARALLEL_ENTRIES, else one per core up to eight.
std::size_t conversion_workers(std::size_t entries);

// A chart's lines cut into runs of about equal weight (its notes and events) for the steps
// that treat each line on its own, on as many threads as conversion_workers gives for the
// total. Called as run(count, body) with count the number of lines, the form
// mark_multiple_notes takes: body(begin, end) is called once per run, perhaps at the same
// time as the others.
class LineRuns {
 public:
  explicit LineRuns(std::vector<std::size_t> weights);
  void operator()(std::size_t count,
                  const std::function<void(std::size_t begin, std::size_t end)>& body) const;
  std::size_t size() const { return weights_.size(); }

 private:
  std::vector<std::size_t> weights_;
  std::size_t workers_ = 1;
};

// An error of judge line `index`, wrapped in "judge-line-location".
std::unexpected<support::Error> in_line(support::Error error, std::size_t index);

// A chart's lines converted one by one in `runs`, convert(i) making line i. Fails with the
// error of the first failing line by index, wrapped in "judge-line-location", as a reading
// in order would.
support::Result<std::vector<core::JudgeLine>> convert_lines(
    const LineRuns& runs, const std::function<support::Result<core::JudgeLine>(std::size_t)>& convert);

// Refuses links the model must not follow (a parent that names no line, parents in a
// cycle, a video attached to a missing line), then builds the model.
support::Result<core::ChartModel> build_chart(ParsedChart chart, core::ChartExtra extra);

}  // namespace chart::parse
