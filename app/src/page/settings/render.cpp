// The settings page's drawing: the tab strip, the common row and its widget, and each
// tab's rows. Every text is looked up anew each frame, so a language change shows at once.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/common_l10n.h"
#include "service/data/data.h"
#include "app/page/settings.h"
#include "support/utf8.h"
#include "ui/sound.h"
#include "ui/text.h"

#include "l10n.h"

namespace tarvo::page::settings {

namespace {

using framework::Color;
using framework::Rect;
using framework::Vec2;
using ui::ShadowButton;
using ui::Ui;

constexpr Color kWhite{1, 1, 1, 1};

// Looks the key up in the common module's texts, while `tr` uses this page's own. The on and off
// words live there, so a key passed to the wrong one of the two would not be found where it is
// expected.
std::string common_tr(const char* key) { return common::module_l10n().format(key).str(); }

// The shown state of the settings, copied under one short hold of the data lock.
struct Shown {
  engine::config::Config config;
  std::optional<std::string> language;
  bool prefer_reduced_motion = false;
  bool accept_invalid_cert = false;
  bool enable_rilo = false;
  std::string rilo_gateway;
};

// The guard from `get_data` lives until the copy is built, so the five values belong to one moment
// and drawing then runs without the lock. The initialiser is positional: its order must follow the
// fields of `Shown`, and swapping the two neighbouring bools would still compile.
Shown shown() {
  auto data = data::get_data();
  return Shown{data->config,      data->language,    data->prefer_reduced_motion, data->accept_invalid_cert,
               data->enable_rilo, data->rilo_gateway};
}

// The common row widget: a flat button with a centred label in the on or off look.
void button_widget(Ui& ui, std::vector<std::string>& labels, ShadowButton& button, float w, float t,
                   std::string text, bool on, float size) {
  const Rect r = widget_rect(w);
  // The copy into `labels` has to come before the `std::move` below, which leaves `text`
  // unspecified.
  labels.push_back(text);
  button.render_flat(ui, r, t, ShadowButton::text_label(std::move(text), r, on, size, r.h));
}

// Here `on` picks both the word and the look. Rows that call `button_widget` directly choose the
// two separately, which is how an action button such as the cache one can use the on look without
// being a switch.
void switch_widget(Ui& ui, std::vector<std::string>& labels, ShadowButton& button, float w, float t,
                   bool on) {
  button_widget(ui, labels, button, w, t, common_tr(on ? "switch-on" : "switch-off"), on, 0.5f);
}

// One row: title (and subtitle), then the widget, then down one pitch.
template <class F>
void row(Ui& ui, const char* title, const char* subtitle, F&& widget) {
  // `sub` is a named local because the title call receives only a view of it; the string has to
  // outlive that call. A null `subtitle` becomes `nullopt`, which selects the single-line layout,
  // not an empty second line.
  const std::string sub = subtitle ? tr(subtitle) : std::string();
  render_row_title(ui, tr(title), subtitle ? std::optional<std::string_view>(sub) : std::nullopt);
  // The widget is drawn before the step down, so the title and `widget_rect(w)` share the same row
  // origin.
  widget();
  ui.dy(kRowPitch);
}

// Rows move down by changing `ui.transform` through `dy`, and those steps add up. Saving the
// transform and putting it back after `draw` means whatever is drawn next starts from the tab's
// origin again. The size that `draw` returns is passed through untouched.
template <class F>
Vec2 keep_transform(Ui& ui, F&& draw) {
  const auto saved = ui.transform;
  const Vec2 size = draw();
  ui.transform = saved;
  return size;
}

}  // namespace

// Returns the right edge of the drawn text in the row's own coordinates. The language row uses it
// to put its icon right after the title; the other callers ignore it. It does not move the
// transform, so the caller has to step down itself.
float render_row_title(Ui& ui, std::string_view title, std::optional<std::string_view> subtitle) {
  if (!subtitle) {
    // Anchoring the text at half its height on `kRowPitch / 2` centres it vertically in the row.
    const Rect r = ui.text(std::string(title))
                       .pos(kTitleX, kRowPitch / 2)
                       .anchor(0, 0.5f)
                       .size(kTitleSize)
                       .color(kWhite)
                       .draw();
    return r.x + r.w;
  }
  auto title_text = ui.text(std::string(title)).size(kTitleSize).color(kWhite);
  auto sub_text = ui.text(std::string(*subtitle))
                      .size(kSubtitleSize)
                      .max_width(kSubtitleWidth)
                      .multiline(true)
                      .color(Color{1, 1, 1, 0.6f});
  // `f` is the height of the whole block: title, a gap of 0.01 and the wrapped subtitle. The title
  // hangs from `(kRowPitch - f) / 2` and the subtitle stands on `(kRowPitch + f) / 2`, so the
  // block stays centred however many lines the subtitle takes. With a pitch of 0.15, a title of
  // 0.04 and a subtitle of 0.03, `f` is 0.08, the top is 0.035 and the bottom 0.115.
  const float f = title_text.measure().h + 0.01f + sub_text.measure().h;
  const Rect a = title_text.pos(kTitleX, (kRowPitch - f) / 2).anchor(0, 0).draw();
  const Rect b = sub_text.pos(kTitleX, (kRowPitch + f) / 2).anchor(0, 1).draw();
  return std::max(a.x + a.w, b.x + b.w);
}

// The returned size becomes the content size given to the scroll view, so each tab has to report
// its full height and not just what is visible.
Vec2 SettingsPage::render_tab_content(Ui& ui, Tab tab, float w, float t) {
  switch (tab) {
    case Tab::General:
      return render_general(ui, w, t);
    case Tab::Audio:
      return render_audio(ui, w, t);
    case Tab::Chart:
      return render_chart(ui, w, t);
    case Tab::Debug:
      return render_debug(ui, w, t);
    case Tab::About:
      return render_about(ui, w);
  }
  // Reached only if `tab` holds none of the five named values; the content then has no height.
  return {w, 0};
}

Vec2 SettingsPage::render_general(Ui& ui, float w, float t) {
  // Emptied first and refilled in row order, one entry per row, so the list describes this frame
  // alone.
  drawn_labels.clear();
  const Shown s = shown();
  const auto& c = s.config;
  // The index names a button, not a row. They differ in places: `b[13]` is drawn before `b[12]`,
  // `b[7]` comes after both, and `b[6]` is not drawn here. Moving a row must keep its index.
  auto& b = general.buttons;
  keep_transform(ui, [&] {
    // Language: the title, the language icon after it, the popup button.
    {
      // The title's width depends on the language, so the icon's position comes from the measured
      // right edge. The same rectangle is used for the shape and for the shading, which keeps the
      // texture fitted to the square.
      const float right = render_row_title(ui, tr("item-lang"), std::nullopt);
      ui.fill_rect(Rect{right + 0.01f, 0.045f, 0.06f, 0.06f},
                   ui::Shading(general.language_icon.texture(), Rect{right + 0.01f, 0.045f, 0.06f, 0.06f},
                               engine::ScaleType::Fit));
      const auto& popup = general.lang_button.popup;
      // The language button draws its own text and does not go through `button_widget`, so its
      // label is recorded by hand. The bounds check covers an empty option list or a stale
      // selection; an empty label still holds the row's place in the list.
      drawn_labels.push_back(popup.selected < popup.options.size() ? popup.options[popup.selected].label
                                                                   : "");
      general.lang_button.render(ui, widget_rect(w), t);
      ui.dy(kRowPitch);
    }
    row(ui, "item-fullscreen", nullptr,
        [&] { switch_widget(ui, drawn_labels, b[0], w, t, c.fullscreen_mode); });
    row(ui, "item-vsync", "item-vsync-sub", [&] {
      // Three states: unset, on and off. A null `key` stands for unset and takes the automatic
      // text from this page's module, while the other two come from the common one. The look stays
      // off in all three, because the text alone tells them apart.
      const char* key = !c.vsync ? nullptr : (*c.vsync ? "switch-on" : "switch-off");
      button_widget(ui, drawn_labels, b[1], w, t, key ? common_tr(key) : tr("vsync-auto"), false, 0.5f);
    });
    row(ui, "item-resolution", "item-resolution-sub", [&] {
      // Both sides must be set. 1920 and 1080 give "1920x1080"; with only one of them present the
      // row shows the automatic text.
      const std::string text = c.display_width && c.display_height
                                   ? fmt::format("{}x{}", *c.display_width, *c.display_height)
                                   : tr("resolution-auto");
      button_widget(ui, drawn_labels, b[2], w, t, text, false, 0.5f);
    });
    row(ui, "item-high-dpi", "item-high-dpi-sub",
        [&] { switch_widget(ui, drawn_labels, b[3], w, t, c.high_dpi == true); });
    row(ui, "item-monitor", "item-monitor-sub", [&] {
      const auto& monitors = env_.displays();
      std::string text;
      // The empty list has to be handled first: `size() - 1` on zero would wrap to a huge index.
      if (monitors.empty()) {
        text = tr("item-monitor-primary");
      } else {
        // The stored number may point past the displays connected now, so it is clamped to the
        // last one. With two displays and a stored 5, `i` is 1 and the label starts with "#2",
        // since the shown number counts from one.
        const std::size_t i = std::min<std::size_t>(c.display_monitor, monitors.size() - 1);
        const auto& m = monitors[i];
        text = fmt::format("#{} {}x{}@{}Hz", i + 1, m.width, m.height, m.refresh);
      }
      button_widget(ui, drawn_labels, b[4], w, t, text, false, 0.4f);
    });
    row(ui, "item-keep-awake", "item-keep-awake-sub",
        [&] { switch_widget(ui, drawn_labels, b[5], w, t, c.keep_awake); });
    // The focus-assist row opens a system page that Linux desktops do not have.
    row(ui, "item-offline", "item-offline-sub",
        [&] { switch_widget(ui, drawn_labels, b[8], w, t, c.offline_mode); });
    row(ui, "item-server-status", "item-server-status-sub",
        [&] { button_widget(ui, drawn_labels, b[9], w, t, tr("check-status"), true, 0.5f); });
    row(ui, "item-mp", "item-mp-sub", [&] { switch_widget(ui, drawn_labels, b[10], w, t, c.mp_enabled); });
    row(ui, "item-mp-addr", "item-mp-addr-sub",
        [&] { button_widget(ui, drawn_labels, b[11], w, t, c.mp_address, false, 0.4f); });
    row(ui, "item-prefer-reduced-motion", "item-prefer-reduced-motion-sub",
        [&] { switch_widget(ui, drawn_labels, b[13], w, t, s.prefer_reduced_motion); });
    // This switch has no flag of its own; it reads as on exactly when the sample count is 1.
    row(ui, "item-lowq", "item-lowq-sub",
        [&] { switch_widget(ui, drawn_labels, b[12], w, t, c.sample_count == 1); });
    {
      // Written out instead of using `row`, because the subtitle carries an argument and `row`
      // takes only a key. Until `cache_size` has a value the loading text stands in. The step
      // below also adds `kCacheGap`, which the returned height has to include.
      const std::string size =
          general.cache_size
              ? tr("item-cache-size", l10n::L10nArgs().set("size", format_cache_size(*general.cache_size)))
              : tr("item-cache-size-loading");
      render_row_title(ui, tr("item-clear-cache"), std::string_view(size));
      button_widget(ui, drawn_labels, b[7], w, t, tr("item-clear-cache-btn"), true, 0.5f);
      ui.dy(kRowPitch + kCacheGap);
    }
    row(ui, "item-insecure", "item-insecure-sub",
        [&] { switch_widget(ui, drawn_labels, b[14], w, t, s.accept_invalid_cert); });
    row(ui, "item-enable-rilo", "item-enable-rilo-sub",
        [&] { switch_widget(ui, drawn_labels, b[15], w, t, s.enable_rilo); });
    row(ui, "item-rilo-gateway", "item-rilo-gateway-sub",
        [&] { button_widget(ui, drawn_labels, b[16], w, t, s.rilo_gateway, false, 0.4f); });
    row(ui, "item-auto-update", "item-auto-update-sub",
        [&] { switch_widget(ui, drawn_labels, b[17], w, t, c.auto_update); });
    row(ui, "item-discord", "item-discord-sub",
        [&] { switch_widget(ui, drawn_labels, b[18], w, t, c.discord_enabled); });
    row(ui, "item-discord-id", "item-discord-id-sub", [&] {
      button_widget(ui, drawn_labels, b[19], w, t,
                    c.discord_client_id.empty() ? tr("item-discord-id-unset") : c.discord_client_id, false,
                    0.4f);
    });
    return Vec2{w, 0};
  });
  // Above every row.
  general.lang_button.popup.render(ui, t, 1);
  // Twenty pitches for the twenty rows, with the language and cache rows counted, plus the one
  // extra gap. Adding or removing a row means changing this number too, or the scroll height no
  // longer matches the content.
  return {w, 20 * kRowPitch + kCacheGap};
}

Vec2 SettingsPage::render_audio(Ui& ui, float w, float t) {
  drawn_labels.clear();
  const Shown s = shown();
  const auto& c = s.config;
  auto& a = audio;
  return keep_transform(ui, [&] {
    row(ui, "item-adjust", "item-adjust-sub",
        [&] { switch_widget(ui, drawn_labels, a.adjust_button, w, t, c.adjust_time_new); });
    // The label is pushed first because the slider is then given `drawn_labels.back()`, so the
    // recorded text and the drawn text are the same string.
    const auto slider = [&](ui::Slider& sl, float value) {
      drawn_labels.push_back(fmt::format("{:.2f}", value));
      sl.render(ui, widget_rect(w), t, value, drawn_labels.back());
    };
    row(ui, "item-music", nullptr, [&] { slider(a.music_slider, c.volume_music); });
    row(ui, "item-sfx", nullptr, [&] { slider(a.sfx_slider, c.volume_sfx); });
    row(ui, "item-bgm", nullptr, [&] { slider(a.bgm_slider, c.volume_bgm); });
    // The offset is kept in seconds and shown in whole milliseconds: 0.035 becomes "35ms".
    // `lround` rounds to the nearest, where a plain cast would cut 34.9 down to 34.
    row(ui, "item-cali", nullptr, [&] {
      button_widget(ui, drawn_labels, a.cali_button, w, t, fmt::format("{}ms", std::lround(c.offset * 1000)),
                    true, 0.5f);
    });
    row(ui, "item-preferred-sample-rate", nullptr, [&] {
      button_widget(ui, drawn_labels, a.sample_rate_button, w, t,
                    c.preferred_sample_rate ? fmt::format("{} Hz", *c.preferred_sample_rate)
                                            : tr("preferred-sample-rate-default"),
                    false, 0.5f);
    });
    row(ui, "item-audio-mode", "item-audio-mode-sub", [&] {
      // The order must follow the numeric values of `audio_mode`, as the value is used as the
      // index. The mask keeps it within the four entries: a value of 5 would read entry 1.
      static constexpr const char* kModes[] = {"audio-mode-default", "audio-mode-low-latency",
                                               "audio-mode-balanced", "audio-mode-high-quality"};
      button_widget(ui, drawn_labels, a.audio_mode_button, w, t,
                    tr(kModes[static_cast<int>(c.audio_mode) & 3]), false, 0.4f);
    });
    row(ui, "item-audio-buffer-size", nullptr, [&] {
      button_widget(
          ui, drawn_labels, a.buffer_size_button, w, t,
          c.audio_buffer_size ? std::to_string(*c.audio_buffer_size) : tr("preferred-sample-rate-default"),
          false, 0.5f);
    });
    row(ui, "item-audio-device", "item-audio-device-sub", [&] {
      button_widget(ui, drawn_labels, a.device_button, w, t,
                    c.audio_output_device ? *c.audio_output_device : tr("item-audio-device-system"), false,
                    0.35f);
    });
    // Built from the same copy of the settings as the rows above, but the latency is asked for
    // live, so this line can change while no setting does.
    const std::string stream = stream_line(c, ui::ui_audio_latency());
    // The stream row has no widget; its subtitle is the line itself.
    render_row_title(ui, tr("item-audio-stream"), std::string_view(stream));
    drawn_labels.push_back(stream);
    ui.dy(kRowPitch);
    return Vec2{w, 10 * kRowPitch};
  });
}

Vec2 SettingsPage::render_chart(Ui& ui, float w, float t) {
  drawn_labels.clear();
  const Shown s = shown();
  const auto& c = s.config;
  auto& b = chart.buttons;
  return keep_transform(ui, [&] {
    row(ui, "item-show-acc", nullptr, [&] { switch_widget(ui, drawn_labels, b[0], w, t, c.show_acc); });
    row(ui, "item-ap-fc-indicator", "item-ap-fc-indicator-sub",
        [&] { switch_widget(ui, drawn_labels, b[1], w, t, c.ap_fc_indicator); });
    row(ui, "item-show-avg-fps", "item-show-avg-fps-sub",
        [&] { switch_widget(ui, drawn_labels, b[2], w, t, c.show_avg_fps); });
    row(ui, "item-dc-pause", nullptr,
        [&] { switch_widget(ui, drawn_labels, b[3], w, t, c.double_click_to_pause); });
    row(ui, "item-dhint", "item-dhint-sub",
        [&] { switch_widget(ui, drawn_labels, b[4], w, t, c.double_hint); });
    row(ui, "item-opt", "item-opt-sub", [&] { switch_widget(ui, drawn_labels, b[5], w, t, c.aggressive); });
    row(ui, "item-use-keyboard", "item-use-keyboard-sub",
        [&] { switch_widget(ui, drawn_labels, b[6], w, t, c.use_keyboard); });
    row(ui, "item-key-preset", "item-key-preset-sub", [&] {
      // Indexed by the value of `key_preset`, so the order of the names matters; the mask holds
      // the index between 0 and 3.
      static constexpr const char* kPresets[] = {"key-preset-any", "key-preset-4", "key-preset-6",
                                                 "key-preset-8"};
      button_widget(ui, drawn_labels, b[7], w, t, tr(kPresets[static_cast<int>(c.key_preset) & 3]), false,
                    0.4f);
    });
    row(ui, "item-ghost-warning", "item-ghost-warning-sub",
        [&] { switch_widget(ui, drawn_labels, b[8], w, t, c.ghost_warning); });
    row(ui, "item-raw-input", "item-raw-input-sub",
        [&] { switch_widget(ui, drawn_labels, b[9], w, t, c.raw_input); });
    row(ui, "item-gamepad", "item-gamepad-sub",
        [&] { switch_widget(ui, drawn_labels, b[10], w, t, c.gamepad_enabled); });
    row(ui, "item-speed", nullptr, [&] {
      drawn_labels.push_back(fmt::format("{:.2f}", c.speed));
      chart.speed_slider.render(ui, widget_rect(w), t, c.speed, drawn_labels.back());
    });
    row(ui, "item-note-size", nullptr, [&] {
      // Three decimals here against two for the speed, so a scale of 0.985 is shown in full.
      drawn_labels.push_back(fmt::format("{:.3f}", c.note_scale));
      chart.note_size_slider.render(ui, widget_rect(w), t, c.note_scale, drawn_labels.back());
    });
    return Vec2{w, 13 * kRowPitch};
  });
}

Vec2 SettingsPage::render_debug(Ui& ui, float w, float t) {
  drawn_labels.clear();
  const Shown s = shown();
  const auto& c = s.config;
  auto& b = debug.buttons;
  return keep_transform(ui, [&] {
    row(ui, "item-chart-debug", "item-chart-debug-sub",
        [&] { switch_widget(ui, drawn_labels, b[0], w, t, c.chart_debug); });
    row(ui, "item-touch-debug", "item-touch-debug-sub",
        [&] { switch_widget(ui, drawn_labels, b[1], w, t, c.touch_debug); });
    row(ui, "item-export-logs", "item-export-logs-sub",
        [&] { button_widget(ui, drawn_labels, b[2], w, t, tr("item-export-logs-button"), true, 0.5f); });
    row(ui, "item-open-logs-folder", nullptr,
        [&] { button_widget(ui, drawn_labels, b[3], w, t, tr("item-open-logs-folder-btn"), true, 0.5f); });
    row(ui, "item-explorer-integration", "item-explorer-integration-sub", [&] {
      // An unknown state counts as not registered, so the button then offers to register.
      const bool registered = shell_registered.value_or(false);
      button_widget(ui, drawn_labels, b[4], w, t,
                    tr(registered ? "item-explorer-unregister" : "item-explorer-register"), true, 0.4f);
    });
    return Vec2{w, 5 * kRowPitch};
  });
}

Vec2 SettingsPage::render_about(Ui& ui, float w) {
  const Rect icon{w / 2 - 0.1f, 0.07f, 0.2f, 0.2f};
  ui.fill_path(ui::rounded_rect_path(icon, 0.02f),
               ui::Shading(about_icon.texture(), icon, engine::ScaleType::Fit));
  const std::string text = about_content(staff_list());
  // The first line of the translated text is the heading and the rest is the body. Without a line
  // break `cut` is `npos`, `substr` returns the whole text as the title and the body stays empty.
  // Trimming the body drops blank lines after the heading, as the gap is set by position below.
  const auto cut = text.find('\n');
  const std::string title = text.substr(0, cut);
  const std::string body =
      cut == std::string::npos
          ? std::string()
          : std::string(support::trim_white_space(std::string_view(text).substr(cut + 1)));
  const Rect top = ui.text(title)
                       .pos(w / 2, 0.3f)
                       .anchor(0.5f, 0)
                       .size(0.6f)
                       .color(kWhite)
                       .draw_using(ui::bold_painter_slot());
  // Placed under the title's drawn bottom, with a margin of 0.02 on each side. Breaking anywhere
  // lets a long unspaced run, such as a link, wrap inside the panel.
  const Rect drawn = ui.text(body)
                         .pos(0.02f, top.y + top.h + 0.06f)
                         .anchor(0, 0)
                         .size(0.55f)
                         .color(kWhite)
                         .max_width(w - 0.04f)
                         .multiline(true)
                         .break_anywhere(true)
                         .draw();
  // The height follows the wrapped text, so it changes with the language and the width.
  return {w, drawn.y + drawn.h + 0.03f};
}

support::Result<void> SettingsPage::render(Ui& ui, SharedState& state) {
  const float t = state.t;
  const float a = ui.aspect;
  // The top and height both depend on the aspect, which keeps the bottom edge at `a - 0.03`. For
  // an aspect of 0.5625 the panel starts at -0.4125, is 0.945 high and ends at 0.5325.
  const Rect panel{-0.7f, 0.15f - a, 1.67f, 2 * a - 0.18f};
  state.fader.apply(ui, t, [&](Ui& u) {
    tabs.render(u, t, panel, [&](Ui& v, Tab tab) {
      // Set on every frame, before the scroll view draws, because the panel's height changes with
      // the window. The translation below then lets the tabs draw from (0, 0).
      scroll.set_size(panel.w, panel.h);
      v.with(ui::Mat3::translation(panel.x, panel.y), [&](Ui& inner) {
        scroll.render(inner, [&](Ui& content) { return render_tab_content(content, tab, panel.w, t); });
      });
    });
  });
  // Drawn after the fader and outside its callback, so it lies over the tabs and does not fade
  // with them. It covers both stages of an export: the open dialog and the wait for the worker's
  // result.
  if (export_dialog_pending || log_export_rx) ui.loading_overlay_text(tr("log-exporting"), t);
  return {};
}

}  // namespace tarvo::page::settings
