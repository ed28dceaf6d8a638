#pragma once
// The official-format chart reader: the records converted into the chart model. Times go
// from format units to seconds through each line's own tempo (1.875 / bpm seconds per
// unit); heights are the integral of the speed events divided by 0.83175.

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "support/error.h"

#include "chart/core/chart.h"
#include "chart/core/line.h"
#include "chart/parse/chart.h"
#include "chart/parse/kvl/records.h"

namespace chart::parse {

// 1 + the latest note start of any line in seconds; 1 without lines. A line whose bpm is
// not a finite number above 0, or whose latest note time in seconds is not finite, fails
// inside "judge-line-location".
support::Result<double> kvl_end_time(const kvl::KvlChart& chart);

// The floor-position anim: the first event is taken to start at 0 and the last one's
// speed runs to `end_time`. No events left after the backwards ones are dropped: the
// line stays at height 0.
core::AnimFloat parse_kvl_speed_events(double r, std::vector<kvl::KvlSpeedEvent> events, double end_time);

support::Result<core::Note> parse_kvl_note(double r, const kvl::KvlNote& note, core::AnimFloat& height,
                                           bool above);
// Sorted by time (stable) and converted; the first failure is returned.
support::Result<std::vector<core::Note>> parse_kvl_notes(double r, std::vector<kvl::KvlNote> notes,
                                                         core::AnimFloat& height, bool above);

// Alpha and rotation.
core::AnimFloat parse_kvl_events(double r, std::vector<kvl::KvlEvent> events);

// Translation x and y in model coordinates; `version` is 1 (packed x * 1000 + y on an
// 880 x 520 screen) or 3 (fractions of the screen).
std::pair<core::AnimFloat, core::AnimFloat> parse_kvl_move_events(double r, std::vector<kvl::KvlEvent> events,
                                                                  std::uint32_t version);

// One line, in a fixed order of steps so that of several faults the first in that order
// is reported: tempo, speed events, notes above, notes below, alpha, rotation, format
// version, move events. The caller adds the line's number.
support::Result<core::JudgeLine> parse_kvl_judge_line(kvl::KvlJudgeLine line, double end_time,
                                                      std::uint32_t version);

// The whole chart up to the model: the text read ("json-parse-failed" over the reader's
// message), the lines converted in file order (an error of one line is wrapped in
// "judge-line-location") and marked, no tempo list, the format's settings.
support::Result<ParsedChart> read_kvl_chart_lines(std::string_view text);

// read_kvl_chart_lines, then the model with `extra` handed over as it is.
support::Result<core::ChartModel> parse_kvl(std::string_view text, core::ChartExtra extra);

}  // namespace chart::parse
