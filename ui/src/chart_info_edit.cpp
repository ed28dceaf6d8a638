/*
 * Draws the chart editing form and applies its changes straight to the edit state it is given.
 * Rows are laid out top to bottom by shifting the transform after each one, and the summed shifts
 * become the returned height. Any change raises the shared updated flag. Files take two steps: a
 * row's button requests one under an id, and a poll on each call stores the picked path in the
 * slot for that id.
 */
#include "ui/chart_info_edit.h"

#include <cmath>
#include <string>
#include <tuple>

#include <fmt/format.h>

#include "engine/ext/links.h"
#include "ui/file_slot.h"
#include "ui/input.h"
#include "ui/message.h"
#include "ui/chart_info_l10n.h"
#include "ui/input_field.h"
#include "ui/text.h"

#ifndef TARVO_COLLAB_HELP_URL
#define TARVO_COLLAB_HELP_URL "https://www.tarvo.example/help/collaborators"
#endif

namespace ui {

namespace {

std::string tr(std::string_view key) { return chart_info::module_l10n().format(key).str(); }

void error_toast(std::string_view key) {
  ui::MessageBuilder(tr(key)).duration(2.0f).kind(ui::MessageKind::Error);
}

// The label of one of the form's own rows, right-aligned at x = 0.
Rect row_label(Ui& ui, std::string_view key) {
  return ui.text(tr(key)).anchor(1, 0).size(0.47f).color(WHITE).draw();
}

}  // namespace

std::pair<float, float> chart_info_edit(Ui& ui, ChartInfoEdit& edit, float width,
                                        platform::DesktopOpener& opener) {
  // The rows shift the transform as they go and it is restored by hand at the end, so any new
  // return in between has to restore it too.
  const Mat3 saved = ui.transform;
  chart::ChartInfo& info = edit.info;
  // Boxes start 0.02 right of a row origin at 0.29. With a width of 1 they are 0.68 wide and end
  // at 0.99, leaving a margin of 0.01.
  const float w_val = width - 0.32f;
  float h = 0;
  // Moves the origin and the height together; a bare ui.dy would make the returned height wrong.
  const auto advance = [&](float d) {
    h += d;
    ui.dy(d);
  };
  const auto hint = [&](std::string_view key) {
    ui.text(tr("ps")).anchor(1, 0).size(0.35f).draw();
    const Rect r = ui.text(tr(key)).pos(0.02f, 0).size(0.35f).max_width(w_val).multiline(true).draw();
    advance(r.h + 0.03f);
  };
  // A row on a text made from a stored value; `rule` applies a newly entered text.
  const auto typed_row = [&](std::string_view key, std::string text, auto rule) {
    // A local flag is needed here: edit.updated may already be true from an earlier change, and
    // the rule would then run on every frame.
    bool changed = false;
    const Rect r = ui.input(tr(key), text, w_val, changed);
    advance(r.h + 0.01f);
    // Without a new entry nothing is written back, so the rounding in the shown text never reaches
    // the stored value: an offset of 0.12345 shows as 0.123 and stays 0.12345.
    if (!changed) return;
    edit.updated = true;
    if (const auto complaint = rule(info, text)) error_toast(*complaint);
  };

  ui.dx(0.01f);
  advance(0.03f);
  const Rect title = ui.text(tr("edit-chart")).size(0.9f).color(WHITE).draw_using(bold_painter_slot());
  advance(title.h + 0.04f);
  ui.dx(0.28f);

  struct TextRow {
    std::string_view key;
    std::string chart::ChartInfo::* field;
    float gap;
  };
  for (const TextRow& row : {TextRow{"chart-name", &chart::ChartInfo::name, 0.01f},
                             TextRow{"author", &chart::ChartInfo::charter, 0.01f},
                             TextRow{"composer", &chart::ChartInfo::composer, 0.01f},
                             TextRow{"illustrator", &chart::ChartInfo::illustrator, 0.03f},
                             TextRow{"level-displayed", &chart::ChartInfo::level, 0.01f}}) {
    const Rect r = ui.input(tr(row.key), info.*row.field, w_val, edit.updated);
    advance(r.h + row.gap);
  }

  // Expects the origin at the left margin, 0.28 left of the other rows, because the slider draws
  // its label and track rightwards from 0. It moves the origin back to the label column
  // afterwards.
  const auto slider_row = [&](std::string_view key, float end, float step, float& value) {
    const float before = value;
    const Rect r = ui.slider(tr(key), {0, end}, step, value, width - 0.2f);
    // The tolerance is far below the steps in use (0.1 and 0.05), so rounding noise does not count
    // as an edit.
    if (std::abs(value - before) > 1e-4f) edit.updated = true;
    advance(r.h + 0.02f);
    ui.dx(0.28f);
  };
  ui.dx(-0.28f);
  slider_row("diff", 20, 0.1f, info.difficulty);

  typed_row("preview-time", preview_text(info), apply_preview_text);
  hint("preview-hint");
  typed_row("offset", fmt::format("{:.3f}", info.offset), apply_offset_text);
  typed_row("aspect-ratio", fmt::format("{:.5f}", info.aspect_ratio), apply_aspect_text);
  hint("aspect-hint");

  ui.dx(0.01f);
  const bool forced = info.force_aspect_ratio;
  const Rect check = ui.checkbox(tr("force-aspect-ratio"), info.force_aspect_ratio);
  // Toggling it changes what the chart plays like, so leaving asks like any other change.
  if (info.force_aspect_ratio != forced) edit.updated = true;
  advance(check.h + 0.01f);
  // Undoes the 0.01 given to the checkbox and the 0.28 of the label column, which puts the origin
  // back at the 0.01 that slider_row expects.
  ui.dx(-0.29f);
  slider_row("dim", 1, 0.05f, info.background_dim);

  // A square button beside a row label.
  const auto square = [&](const Rect& label) {
    // Reaches 0.01 above and below the label: a label 0.04 high at y = 0 gets a square of side
    // 0.06 from -0.01 to 0.05.
    return Rect{0.02f, label.y - 0.01f, label.h + 0.02f, label.h + 0.02f};
  };
  for (const auto& [key, id, field] :
       {std::tuple{"rpe-170-speed", "rpespeed", &chart::ChartInfo::use_rpe_170_speed},
        std::tuple{"attach-ui-fix", "attachui", &chart::ChartInfo::use_attach_ui_fix}}) {
    std::optional<bool>& value = info.*field;
    const Rect r = row_label(ui, key);
    if (ui.text_button(id, square(r), !value ? "" : *value ? "\u2713" : "x")) {
      // Cycles through unset, on and off, shown as blank, a tick and "x". Unset is a value of its
      // own and differs from off.
      value = !value ? std::optional(true) : *value ? std::optional(false) : std::nullopt;
      edit.updated = true;
    }
    advance(r.h + 0.03f);
  }
  {
    const Rect r = row_label(ui, "enable-unlock");
    // The id must differ from "unlock", which the file row below uses, since widgets under one id
    // share their press state.
    if (ui.text_button("unlockchk", square(r), edit.enable_unlock_video ? "\u2713" : "")) {
      // Switching off clears the name, so the file row shows "Disabled". Switching on sets both
      // names to "unlock.mp4", replacing a path picked earlier.
      if (edit.enable_unlock_video) {
        info.unlock_video.reset();
      } else {
        info.unlock_video = "unlock.mp4";
        edit.unlock_video = "unlock.mp4";
      }
      edit.enable_unlock_video = !edit.enable_unlock_video;
      edit.updated = true;
    }
    advance(r.h + 0.03f);
  }

  const auto file_row = [&](std::string_view key, const std::string& id, std::string shown) {
    const Rect r = row_label(ui, key);
    // The id serves both as the button's press-state key and as the request's name, and it must
    // match one of the ids tested after take_file.
    if (ui.text_button(id, {0.02f, r.y - 0.01f, w_val, r.h + 0.02f}, std::move(shown))) ui::request_file(id);
    advance(r.h + 0.02f + 0.01f);
  };
  file_row("chart-file", "chart", info.chart);
  file_row("music-file", "music", info.music);
  file_row("illu-file", "illustration", info.illustration);
  file_row("unlock-file", "unlock", info.unlock_video.value_or("Disabled"));

  if (auto picked = ui::take_file()) {
    auto& [id, path] = *picked;
    std::optional<std::string>* slot = id == "chart"          ? &edit.chart
                                       : id == "music"        ? &edit.music
                                       : id == "illustration" ? &edit.illustration
                                       : id == "unlock"       ? &edit.unlock_video
                                                              : nullptr;
    if (!slot) {
      // This pick was requested elsewhere. Taking it removed it, so it is handed back for its
      // owner.
      ui::return_file(std::move(id), std::move(path));
    } else if (slot != &edit.unlock_video || edit.enable_unlock_video) {
      *slot = std::move(path);
      edit.updated = true;
    }
    // An unlock video picked while it is switched off is dropped.
  }

  std::string tip = info.tip.value_or("");
  const Rect t = ui.input(tr("tip"), tip, w_val, edit.updated);
  // An emptied box is stored as no tip, not as an empty string.
  info.tip = tip.empty() ? std::nullopt : std::optional(std::move(tip));
  advance(t.h + 0.01f);
  // Kind 2 is a plain, unmasked row. Its rectangle is not kept; the steps below reuse the height
  // of the tip row.
  ui.input_with(tr("intro"), info.intro, &edit.updated, w_val, 2);
  advance(t.h + 0.01f);
  // Spans from the label edge to the right end of the boxes. The row's x is negative because its
  // label lies left of 0, so x = -0.2 and w = 0.9 give a width of 0.7.
  if (ui.text_button("collab", {0, t.y, t.x + t.w, t.h}, tr("how-to-add-collaborator"))) {
    // The help page is a convenience: a desktop without a browser just shows nothing.
    (void)engine::open_url(TARVO_COLLAB_HELP_URL, opener);
  }
  advance(t.h + 0.01f);

  ui.transform = saved;
  return {width, h};
}

}  // namespace ui
