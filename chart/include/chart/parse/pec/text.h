#pragma once
// The first phase of the PEC reader: the text read line by line into raw events and notes
// per judge line, with beats already converted to seconds.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "support/error.h"

#include "chart/core/bpm.h"
#include "chart/parse/pec/events.h"

namespace chart::parse {

// Line numbers above this are refused: naming a line creates every line below it.
inline constexpr std::uint64_t PEC_MAX_LINE = 9999;

struct PecSpeedEvent {
  double time;  // seconds
  float speed;
  friend bool operator==(const PecSpeedEvent&, const PecSpeedEvent&) = default;
};

// One event in file units (rotations already negated), easing as an engine easing id;
// start = end is an instant set. The builder's own record, so a line's lists are handed to
// it without a copy.
using PecLineEvent = PecSpan;

enum class PecNoteKind : std::uint8_t { Click, Hold, Flick, Drag };

struct PecNote {
  double time = 0.0;      // seconds
  double end_time = 0.0;  // seconds, holds only
  double speed = 1.0;
  float x = 0.0f;             // position along the line, already divided by 1024
  std::optional<float> size;  // set by "&" when it differs from 1
  PecNoteKind kind = PecNoteKind::Click;
  bool above = false;
  bool fake = false;
  bool multiple_hint = false;  // another note shares its time; set by the chart reader
  friend bool operator==(const PecNote&, const PecNote&) = default;
};

struct PecLine {
  std::vector<PecSpeedEvent> speed;
  std::vector<PecLineEvent> alpha;
  std::vector<PecLineEvent> move_x;
  std::vector<PecLineEvent> move_y;
  std::vector<PecLineEvent> rotate;
  std::vector<PecNote> notes;

  friend bool operator==(const PecLine&, const PecLine&) = default;

  bool empty() const {
    return speed.empty() && alpha.empty() && move_x.empty() && move_y.empty() && rotate.empty() &&
           notes.empty();
  }
};

struct PecText {
  float offset = 0.0f;                           // seconds
  std::vector<std::pair<double, double>> tempo;  // (beat, bpm) of the "bp" commands
  core::BpmList bpm;
  std::vector<PecLine> lines;  // by line number
};

// Reads the whole text. An error names the text line (counted from 1, every line counted)
// in its outer message "line-location". Beyond the format's own errors: an empty text is
// "unexpected-eol" on line 1; a "c" or "n" command before any "bp" is "bpm-missing"; a
// "bp" whose bpm is not above 0 is "bpm-invalid"; a line number above PEC_MAX_LINE is
// "line-number-too-large"; a beat that converts to a time beyond the double range is
// "time-not-finite".
support::Result<PecText> read_pec_text(std::string_view text);
// The same on up to `workers` threads (read_pec_text takes several for a large text): the
// lines after the tempo list are cut into runs that are read at the same time and joined
// in order. The result, and any error, are those of a reading in order.
support::Result<PecText> read_pec_text(std::string_view text, std::size_t workers);

// The chart's end time: the latest time of any event end, speed event or note start of any
// line (a line without entries counts 0), plus 1 second; 1 second without lines.
double pec_end_time(const PecText& pec);

}  // namespace chart::parse
