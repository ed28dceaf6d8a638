#pragma once
// The chart-description editor: one immediate-mode form, drawn every frame, that edits a
// `ChartInfo` in place, lets the player pick new chart, music, illustration and unlock-video
// files, checks typed numbers and times and complains about bad ones with error toasts.
// Window thread only.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "chart/info.h"
#include "ui/ui.h"
#include "platform/desktop_open.h"

namespace ui {

// The edit state, owned by the caller and kept across frames.
struct ChartInfoEdit {
  chart::ChartInfo info;
  std::optional<std::string> chart;  // newly picked files, none until one is picked
  std::optional<std::string> music;
  std::optional<std::string> illustration;
  // A newly picked unlock video, or "unlock.mp4" when the unlock video was just switched on.
  std::optional<std::string> unlock_video;
  bool enable_unlock_video = false;
  // Set when a row changed a value; never cleared by the form.
  bool updated = false;

  explicit ChartInfoEdit(chart::ChartInfo description)
      : info(std::move(description)), enable_unlock_video(info.unlock_video.has_value()) {}
};

// Draws the form at the Ui's origin within `width`, applies this frame's answers and returns
// (width, height used). The transform is left as it was. `opener` opens the collaborator
// help page.
std::pair<float, float> chart_info_edit(Ui& ui, ChartInfoEdit& edit, float width,
                                        platform::DesktopOpener& opener = platform::xdg_opener());

// ---- The rules of the typed rows ------------------------------------------------------
// Each applies one newly entered text to `info` and returns the catalog key of its complaint,
// or nothing when the value was stored. A refused text leaves `info` as it was, and nothing
// that is not a finite number is ever stored.

// "START - END" (or an em dash), each side a time of seconds, m:s or h:m:s; the preview must
// last from 1 to 20 seconds.
std::optional<std::string_view> apply_preview_text(chart::ChartInfo& info, std::string_view text);
// "width:height" (or a full-width colon) or one number; the ratio must be positive.
std::optional<std::string_view> apply_aspect_text(chart::ChartInfo& info, std::string_view text);
// One number of seconds, any finite value.
std::optional<std::string_view> apply_offset_text(chart::ChartInfo& info, std::string_view text);

// A 32-bit float written as a decimal number with an optional sign and exponent, or as
// "inf", "infinity" or "nan" (any case); the whole text must be the number, without blanks.
// A number beyond the float range reads as infinite, one below it as zero.
std::optional<float> parse_f32(std::string_view text);
// A preview time as hh:mm:ss.ss (5.5 s is 00:00:05.50); negative times count 0 hours and
// minutes.
std::string preview_time_text(float seconds);
// The preview row: start, " - ", end (the start + 15 when no end is set).
std::string preview_text(const chart::ChartInfo& info);

}  // namespace ui
