#pragma once
// The PEC chart reader: the text (read by read_pec_text) converted into the chart model.

#include <cstddef>
#include <string_view>

#include "support/error.h"

#include "chart/core/chart.h"
#include "chart/core/line.h"
#include "chart/parse/chart.h"
#include "chart/parse/pec/text.h"

namespace chart::parse {

// One PEC line as a judge line: the floor position integrated from its speed events
// (stable-sorted by time first), event values scaled to the model's units, the notes'
// heights, and the four transform anims. A line without speed events stays at height 0;
// a line without any entry (it exists only because a higher number was named) is hidden
// with a constant alpha of 0. `number` is the line's number in the text.
support::Result<core::JudgeLine> parse_pec_judge_line(PecLine line, std::size_t number, double end_time);

// The whole chart up to the model: the lines converted in number order (an error of one
// line is wrapped in "judge-line-location") and marked, the offset, the tempo list and the
// format's settings.
support::Result<ParsedChart> read_pec_chart(std::string_view text);

// read_pec_chart, then the model with `extra` handed over as it is.
support::Result<core::ChartModel> parse_pec(std::string_view text, core::ChartExtra extra);

}  // namespace chart::parse
