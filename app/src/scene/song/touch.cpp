// The song scene's touches: what is modal first (running jobs, the download, the dialogs,
// the popups), then the open side panel or the main screen's buttons, tested against the
// rectangles the last frame recorded. Also the actions of the edit panel's bottom buttons,
// which run inside the drawing pass, and the star's long press.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "service/client/service.h"
#include "service/client/user_cache.h"
#include "app/common_l10n.h"
#include "service/data/data.h"
#include "service/paths.h"
#include "app/scene/song/l10n.h"
#include "app/scene/song/scene.h"
#include "app/kit/terms.h"
#include "chart/info.h"
#include "engine/ext/links.h"
#include "engine/fs.h"
#include "platform/fd.h"
#include "ui/dialog.h"
#include "ui/message.h"
#include "ui/sound.h"

namespace tarvo::scene {

namespace {

// Length of the side panel's slide in seconds. update.cpp has a constant of the same name and
// value that ends the closing slide, so the two should change together.
constexpr float kPanelSlide = 0.32f;

// Guards g_profile_opener, which is read and written just through the two functions below.
std::mutex g_profile_mutex;
ProfileOpener g_profile_opener;

std::string common_text(std::string_view key) { return common::module_l10n().format(key).str(); }

void info_toast(std::string_view key) {
  ui::MessageBuilder(song::tr(key)).kind(ui::MessageKind::Info).duration(2.0f);
}

// A question with the shared "cancel" and "confirm" whose confirm sets `flag`.
void ask(ui::Dialog&& dialog, std::atomic<bool>& flag) {
  // The listener keeps a reference to the flag and runs after this function has returned, so the
  // flag must outlive the dialog. Button 1 is "confirm", by its place in the list.
  std::move(dialog)
      .with_buttons({common_text("cancel"), common_text("confirm")})
      .with_listener([&flag](ui::Dialog&, std::int32_t button) {
        if (button == 1) flag = true;
        return false;
      })
      .show();
}

}  // namespace

void set_song_scene_profile_opener(ProfileOpener opener) {
  std::lock_guard lock(g_profile_mutex);
  g_profile_opener = std::move(opener);
}

// Returns a copy, so the caller runs the opener after the mutex is released; an opener that called
// the setter while the lock was held would deadlock.
ProfileOpener song_scene_profile_opener() {
  std::lock_guard lock(g_profile_mutex);
  return g_profile_opener;
}

std::optional<support::Uuid> is_default_collection() {
  // The list is copied first because the loop asks for the data again for each collection, and it
  // should not hold on to the first access meanwhile.
  std::vector<support::Uuid> uuids = data::get_data()->collection_uuids;
  for (const support::Uuid& uuid : uuids) {
    auto entry = data::get_data()->collection(uuid);
    // A collection that cannot be read is passed over, and the first one marked as default wins.
    if (entry && (*entry)->is_default) return uuid;
  }
  return std::nullopt;
}

// ---- Routing ------------------------------------------------------------------------------

support::Result<bool> SongScene::touch(engine::TimeManager& clock, const framework::Touch& touch) {
  // Two clocks run side by side: t drives the scrolls and the long press, rt drives the panels and
  // dialogs. A time stored from one must not be compared with the other.
  const float t = static_cast<float>(clock.now());
  const float rt = static_cast<float>(clock.real_time());

  // A running job holds the screen.
  if (play_future || save_task || upload_task || review_task || edit_tags_task || rate_task ||
      overwrite_task || verify_task || fav_sync_task || export_thread || collab_task)
    return true;

  // During a download only its cancel button answers; the job ends on its own.
  if (downloading) {
    if (!downloading->cancel_button.touch(touch, t)) return false;
    // The mutex belongs to the download that is about to be destroyed. The extra shared_ptr keeps
    // it alive until the guard, declared later and so destroyed first, has unlocked it.
    std::shared_ptr<std::mutex> lock = downloading->replace_lock;
    std::lock_guard guard(*lock);
    downloading.reset();
    return true;
  }

  if (tags_dialog && tags_dialog->touch(touch, rt)) return true;
  if (rate_dialog && rate_dialog->touch(touch, rt)) return true;

  // An open popup swallows the touch whether or not it hit an entry, so nothing beneath it reacts.
  if (menu.shown) {
    menu.touch(touch, t);
    return true;
  }
  if (fav_menu.shown) {
    fav_menu.touch(touch, t);
    return true;
  }

  // An infinite panel_time means no side panel. A positive one is the real time at which it began
  // to open, and a negative one is minus the time at which it began to close.
  if (!std::isfinite(panel_time)) return touch_main(touch, t, rt);
  return touch_panel(touch, t, rt);
}

support::Result<bool> SongScene::touch_main(const framework::Touch& touch, float t, float rt) {
  if (back_button.touch(touch)) {
    ui::play_button_sound();
    next.reset();
    // The false result tells the scene below that the chart was not deleted; the deletion in
    // update_jobs_after_menu pops with true.
    next.emplace(play::scene::next::PopWithResult{false});
    return true;
  }
  // While a next scene is waiting the button is not even offered the touch, so a second tap cannot
  // start another play.
  if (!next && !play_future && play_button.touch(touch, t)) {
    if (!local_path)
      TRY(start_download());
    else
      TRY(launch(PlayMode::Normal, false));
    return true;
  }
  if (menu_button.touch(touch) && !menu_options.empty()) {
    ui::play_button_sound();
    show_menu = true;
    return true;
  }
  if (fav_button.touch(touch)) {
    // A completed tap ends the long-press timing, otherwise the frame step could still open the
    // picker for it.
    fav_press.reset();
    ui::play_button_sound();
    // Without a default collection the tap makes its sound and changes nothing.
    if (auto uuid = is_default_collection()) toggle_collection(*uuid);
    return true;
  }
  // Must come after the star has seen the touch, because long_press recognises its finger by
  // fav_button.pressing.
  if (long_press(touch, t)) return true;
  if (local_path && edit_button.touch(touch)) {
    ui::play_button_sound();
    TRY(open_edit_panel(rt));
    return true;
  }
  if (local_path && mods_button.touch(touch)) {
    ui::play_button_sound();
    panel = SongPanel::Mods;
    panel_time = rt;
    return true;
  }
  if (info.id && ldb_button.touch(touch)) {
    ui::play_button_sound();
    panel = SongPanel::Leaderboard;
    panel_time = rt;
    return true;
  }
  if (info_button.touch(touch)) {
    ui::play_button_sound();
    if (info.uploader) client::user_cache().request(*info.uploader);
    collaborators = parse_collaborators(info.intro);
    // The collaborators are parsed anew from the intro at each opening, so edits to the text show
    // up, and their user records are requested before the panel is drawn.
    for (const auto& [id, row] : collaborators) client::user_cache().request(id);
    panel = SongPanel::Info;
    panel_time = rt;
    return true;
  }
  return false;
}

support::Result<bool> SongScene::touch_panel(const framework::Touch& touch, float t, float rt) {
  const float slide = ui::REDUCED_MOTION ? 0.0f : kPanelSlide;
  // Touches fall through while the panel is closing and during its opening slide. A panel opened
  // at rt 5.0 reacts after 5.32, or at once with reduced motion.
  if (panel_time <= 0 || rt <= panel_time + slide) return false;

  // The panel sits against the right edge at x = 1. With a width of 0.8, a touch that starts left
  // of x = 0.2 is outside and closes it.
  if (touch.phase == framework::TouchPhase::Started && touch.position.x < 1 - panel_width(panel)) {
    switch (panel) {
      case SongPanel::Mods: {
        if (local_path) {
          bool changed = false;
          {
            // The mutable access lives in its own block so that it has ended before save_data
            // runs. The mods are written on closing, not at each switch, and saved just when they
            // differ.
            auto data = data::get_data_mut();
            auto it = std::ranges::find(data->charts, *local_path, &data::LocalChart::local_path);
            if (it != data->charts.end() && it->mods != mods) {
              it->mods = mods;
              changed = true;
            }
          }
          if (changed) TRY(data::save_data());
        }
        panel_time = -rt;
        break;
      }
      case SongPanel::Leaderboard:
      case SongPanel::Info:
        panel_time = -rt;
        break;
      case SongPanel::Edit:
        close_edit_panel(rt);
        break;
    }
    return true;
  }

  switch (panel) {
    case SongPanel::Leaderboard:
      if (ldb_kind_button.touch(touch, rt)) {
        ldb_std = !ldb_std;
        ldb_scroll.y_scroller.offset = 0;
        // The offset is reset first, since a scroll position in the old board has no meaning in
        // the new one.
        load_ldb();
        return true;
      }
      // The scroll is asked before the rows, so a drag it takes does not also open a player's
      // profile.
      if (ldb_scroll.touch(touch, t)) return true;
      if (ldb_records) {
        for (LeaderboardRow& row : *ldb_records) {
          if (!row.button.touch(touch)) continue;
          TRY(open_profile(row.record.record.player, t));
          return true;
        }
      }
      return false;
    case SongPanel::Info:
      if (info_scroll.touch(touch, t)) return true;
      if (info.uploader && uploader_button.touch(touch)) {
        TRY(open_profile(*info.uploader, t));
        return true;
      }
      for (auto& [id, row] : collaborators) {
        if (!row.button.touch(touch)) continue;
        TRY(open_profile(id, t));
        return true;
      }
      if (info.id && open_web_button.touch(touch, rt)) {
        const std::string url = fmt::format("{}/chart/{}", client::service_config()->web_base_url, *info.id);
        TRY(engine::open_url(url, *desktop_opener));
        return true;
      }
      return false;
    case SongPanel::Mods:
      if (mods_scroll.touch(touch, t)) return true;
      for (ModSwitch& row : mod_switches) {
        if (!row.button.touch(touch, rt)) continue;
        // A hit marks the row and leaves the mods themselves untouched here.
        row.clicked = true;
        return true;
      }
      return false;
    case SongPanel::Edit:
      return edit_scroll.touch(touch, t);
  }
  return false;
}

// ---- The star's long press ----------------------------------------------------------------

bool SongScene::long_press(const framework::Touch& touch, float t) {
  const bool mine = fav_button.pressing == touch.id;
  switch (touch.phase) {
    case framework::TouchPhase::Started:
      if (mine) fav_press = ui::LongPressStart{touch.position, t};
      return false;
    case framework::TouchPhase::Stationary:
    case framework::TouchPhase::Moved:
      if (!mine || !fav_press) return false;
      // A finger that strays more than 0.02 from where it landed is dragging, not holding: a move
      // of 0.015 on both axes is about 0.021 and drops the press for good.
      if (std::hypot(touch.position.x - fav_press->position.x, touch.position.y - fav_press->position.y) >
          0.02f) {
        fav_press.reset();
        return false;
      }
      // The half second is also checked in update_jobs_before_menu; both places must use the same
      // limit and the same clock t.
      if (t > fav_press->time + 0.5f) {
        open_fav_picker();
        return true;
      }
      return false;
    case framework::TouchPhase::Ended:
      fav_button.pressing.reset();
      if (mine) fav_press.reset();
      return false;
    case framework::TouchPhase::Cancelled:
      if (mine) fav_press.reset();
      return false;
  }
  return false;
}

void SongScene::open_fav_picker() {
  fav_press.reset();
  // The finger that opened the picker lifts later; that lift is not a tap on the star.
  fav_button.pressing.reset();
  ui::play_button_sound();
  // Rebuilding the labels also refills fav_menu_ids, which is how a chosen row is turned back into
  // a collection.
  fav_menu.set_options(fav_menu_options());
  show_fav_menu = true;
}

// ---- Panels and profiles ------------------------------------------------------------------

support::Result<void> SongScene::open_edit_panel(float rt) {
  const std::string charts = TRY(charts_dir());
  const std::filesystem::path folder = TRY(engine::fs::join_inside(charts, *local_path));
  // The form starts from the file on disk rather than the scene's brief info. All steps that can
  // fail come before the first member changes, so an unreadable file leaves the scene as it was.
  const auto text = TRY(support::with_context(
      ::platform::read_capped(folder / "info.yml", chart::kMaxInfoFileBytes), "cannot read info.yml"));
  chart::ChartInfo description = TRY(chart::read_chart_info(text));
  // The id comes from the scene, whatever the file says.
  description.id = info.id;
  edit_has_unlock = description.unlock_video.has_value();
  editing.reset();
  editing.emplace(std::move(description));
  edit_dirty = false;
  upload_unsaved_confirmed = false;
  panel = SongPanel::Edit;
  panel_time = rt;
  return {};
}

support::Result<void> SongScene::open_profile(std::int32_t user, float t) {
  ui::play_button_sound();
  const ProfileOpener opener = song_scene_profile_opener();
  // With no opener installed the tap is accepted and does nothing.
  if (!opener) return {};
  std::unique_ptr<play::scene::Scene> scene = TRY(opener(user));
  delayed_scene.set_next_scene(t, std::move(scene));
  return {};
}

void SongScene::close_edit_panel(float rt) {
  // Without unsaved changes the panel starts to slide out at once. Otherwise it stays until the
  // dialog sets discard_edits_confirmed, which the frame step turns into the same closing.
  if (!editing || !edit_dirty) {
    panel_time = -rt;
    return;
  }
  confirm_dialog(song::tr("warn"), song::tr("cancel-not-saved"), discard_edits_confirmed);
}

bool SongScene::own_chart() const {
  // A chart without an id was never uploaded, so it counts as the player's own and offers the
  // upload button.
  if (!info.id) return true;
  if (!info.created) return false;
  std::optional<std::int32_t> me;
  if (auto data = data::get_data(); data->me) me = data->me->id;
  return info.uploader == me;
}

// ---- The edit panel's bottom buttons ------------------------------------------------------

void SongScene::render_edit_buttons(ui::Ui& ui, float rt) {
  const bool own = own_chart();
  const float n = own ? 3.0f : 2.0f;
  // The row is 0.87 wide and each button leaves a gap of 0.02. Three buttons are 0.27 wide and
  // start at 0.01, 0.30 and 0.59; two are 0.415 wide.
  const float w = 0.87f / n - 0.02f;
  const float y = 2 * ui.aspect - 0.09f;
  float x = 0.01f;
  // Each call moves x on to the next slot, so it must run once per drawn button and in drawing
  // order.
  const auto next_rect = [&] {
    const ui::Rect r{x, y, w, 0.07f};
    x += 0.87f / n;
    return r;
  };

  if (ui.text_button("cancel", next_rect(), song::tr("edit-cancel"))) close_edit_panel(rt);

  // Testing own first also skips next_rect, so a foreign chart leaves no empty slot before "save".
  if (own && ui.text_button("upload", next_rect(), song::tr(info.id ? "edit-update" : "edit-upload"))) {
    if (edit_dirty && !upload_unsaved_confirmed) {
      // Confirming does not upload by itself: it lets the next press get past this check. The flag
      // stays set until the edit panel is opened again.
      ask(ui::Dialog::simple(song::tr("upload-not-saved")), upload_unsaved_confirmed);
    } else if (!data::get_data()->me) {
      info_toast("upload-login-first");
    } else if (local_path && local_path->starts_with(':')) {
      info_toast("upload-builtin");
    } else {
      // Agreeing to the rules sets a flag; the frame step then verifies the chart before anything
      // is uploaded.
      ask(ui::Dialog::plain(song::tr("upload-rules"), song::tr("upload-rules-content")), upload_requested);
    }
  }

  if (ui.text_button("save", next_rect(), song::tr("edit-save"))) {
    const std::vector<UnlinkedMention> unlinked =
        editing ? find_unlinked_mentions(editing->info.intro) : std::vector<UnlinkedMention>{};
    if (unlinked.empty()) {
      save_edit();
    } else {
      std::string names;
      for (const UnlinkedMention& m : unlinked) {
        if (!names.empty()) names += ", ";
        names += editing->info.intro.substr(m.start, m.end - m.start);
      }
      l10n::L10nArgs args;
      args.set("mentions", names);
      ui::Dialog::plain(song::tr("collab-autocomplete-title"), song::tr("collab-autocomplete-content", args))
          .with_buttons({common_text("cancel"), common_text("confirm")})
          .with_listener([](ui::Dialog&, std::int32_t button) {
            // Confirm asks for the names to be linked, after which the frame step saves; cancel
            // saves the text as it is. Neither runs here, they only set flags for the next frame
            // step.
            if (button == 1) collab_autocomplete_requested = true;
            if (button == 0) save_edit_requested = true;
            return false;
          })
          .show();
    }
  }
}

}  // namespace tarvo::scene
