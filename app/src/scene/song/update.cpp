// The song scene's per-frame step and the operations its update, touches and drawing
// share. Every step only looks: a job's result is taken when it is there, a flag is
// swapped, the play routine is polled at most twice; nothing here waits.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

#include "service/client/cache.h"
#include "service/client/user_cache.h"
#include "app/collection_sync_outcome.h"
#include "app/common_l10n.h"
#include "service/data/data.h"
#include "service/data/dirty.h"
#include "service/paths.h"
#include "app/scene/song/edit.h"
#include "app/scene/song/jobs.h"
#include "app/scene/song/l10n.h"
#include "app/scene/song/preview.h"
#include "app/scene/song/scene.h"
#include "app/scene/song/staff.h"
#include "app/scene/song/upload.h"
#include "app/kit/terms.h"
#include "chart/info.h"
#include "log/log.h"
#include "platform/fd.h"
#include "ui/dialog.h"
#include "ui/file_slot.h"
#include "ui/input.h"
#include "ui/message.h"
#include "ui/sound.h"

namespace tarvo::scene {

namespace {

// Log target shared by the messages of this scene step.
constexpr std::string_view kTarget = "tarvo::scene::song";
// Seconds of slide after which a closing panel is removed; touch.cpp holds the same value for the
// opening side.
constexpr float kPanelSlide = 0.32f;

using ui::MessageBuilder;
using ui::MessageKind;

void toast(std::string_view key, float seconds, MessageKind kind) {
  MessageBuilder(song::tr(key)).kind(kind).duration(seconds);
}

// The error with the localised text of `key` on top, as the player sees it.
void show_with(std::string_view key, support::Error error) {
  error.context(song::tr(key));
  ui::show_error(error);
}

// The shared dialog buttons ("cancel", "confirm") are the common catalog's.
std::string common_text(std::string_view key) { return common::module_l10n().format(key).str(); }

bool offline_mode() { return data::get_data()->config.offline_mode; }

// Takes a finished job out of its slot: the result, and the slot cleared.
template <class T>
std::optional<T> take_done(std::optional<support::Task<T>>& slot) {
  // An empty slot and a job still running look the same to the caller. A finished result is handed
  // out once: clearing the slot also lets touch() accept input again for the jobs it checks.
  if (!slot) return std::nullopt;
  auto out = slot->take();
  if (out) slot.reset();
  return out;
}

// Reads and clears the flag in one atomic step, so one confirmation triggers one action even if it
// was set from a listener at the same moment.
bool swap(std::atomic<bool>& flag) { return flag.exchange(false); }

}  // namespace

// ---- Shared operations -------------------------------------------------------------------

void SongScene::rebuild_menu() {
  // Menu keys and labels must stay in step, because a choice comes back as an index into
  // menu_options. Call this whenever the path, the id, the player or the chart record may have
  // changed.
  std::vector<std::string_view> keys;
  const bool on_device = acts_on_local_chart(local_path);
  std::optional<client::User> me;
  bool unlock = false;
  {
    // Everything needed from the data is copied within this block, so the access has ended before
    // the rest of the menu is built.
    auto data = data::get_data();
    me = data->me;
    if (local_path)
      for (const data::LocalChart& c : data->charts)
        if (c.local_path == *local_path) unlock = c.info.has_unlock && c.played_unlock;
  }
  if (on_device) keys.push_back("delete");
  if (info.id) keys.push_back("rate");
  if (local_path) {
    keys.push_back("exercise");
    keys.push_back("offset");
    if (unlock) keys.push_back("unlock");
  }
  // staff_menu_keys reads the id and the uploader from this argument, so a ChartInfo with just
  // those two is enough.
  chart::ChartInfo ids;
  ids.id = info.id;
  ids.uploader = info.uploader;
  for (std::string_view key : staff_menu_keys(me, ids, chart)) keys.push_back(key);
  if (on_device) keys.push_back("export");
  // The keys are views of string literals, here and in staff_menu_keys, so storing them in the
  // scene leaves nothing dangling.
  menu_options = std::move(keys);
  std::vector<std::string> labels;
  labels.reserve(menu_options.size());
  for (std::string_view key : menu_options) labels.push_back(song::tr(key));
  menu.set_options(std::move(labels));
}

void SongScene::load_ldb() {
  // The early return comes before the reset, so offline a board that was already loaded stays on
  // screen.
  if (offline_mode() || !info.id) return;
  ldb_records.reset();
  // The id and the board are copied into the job, which may run after the player has switched to
  // the other board.
  const std::int32_t id = *info.id;
  const bool board = ldb_std;
  ldb_task.emplace([id, board]() { return load_leaderboard(id, board); });
}

support::Result<void> SongScene::start_download() {
  // The download needs the service's chart record, so an early tap gets a toast and counts as
  // success, not as an error of the scene.
  if (!chart) {
    toast("still-loading", 2.0f, MessageKind::Error);
    return {};
  }
  downloading.reset();
  downloading.emplace(TRY(start_chart_download(info, *chart, local_path)));
  return {};
}

void SongScene::save_edit() {
  // Built-in and missing charts have no editable folder; the request is dropped with a debug line.
  if (!editing || !acts_on_local_chart(local_path)) {
    QUIL_DEBUG(kTarget, "no edited local chart to save");
    return;
  }
  std::optional<std::int32_t> me;
  if (auto data = data::get_data(); data->me) me = data->me->id;
  const bool permission = chart_edit_permission(info, me);
  // The form's own mark is folded into edit_dirty first, because this can run before the frame
  // step has looked at it. The copy then carries the combined state.
  if (editing->updated) edit_dirty = true;
  // The job gets its own copy, so the form stays in place while the save runs and keeps its
  // contents if the save fails.
  ui::ChartInfoEdit edit = *editing;
  edit.updated = edit_dirty;
  edit.info.id = info.id;
  save_task.emplace([path = *local_path, edit = std::move(edit), texture = illustration.full_texture,
                     permission]() { return save_chart_edit(path, edit, texture, permission); });
}

void SongScene::toggle_collection(const support::Uuid& uuid) {
  if (!info.id && !local_path) {
    QUIL_DEBUG(kTarget, "a chart with neither an id nor a folder has no place in a collection");
    return;
  }
  auto entry = data::get_data()->collection(uuid);
  if (!entry) {
    ui::show_error(entry.error());
    return;
  }
  // The path is the identity of a chart inside a collection: both the membership test below and
  // the check marks in fav_menu_options compare it.
  const data::ChartRef path = client::collection_chart_path(info.id, local_path);
  data::ChartRef ref{path.path, std::nullopt};
  if (info.id) {
    // An entry for an uploaded chart carries its brief info and illustration address, which come
    // from the service's record; until that has loaded the change is refused.
    if (!chart) {
      toast("still-loading", 2.0f, MessageKind::Error);
      return;
    }
    ref.info = data::ChartRefChartInfo{chart->to_brief_info(), chart->illustration.url};
  }
  const auto& refs = (*entry)->charts;
  // The same call adds or removes: if no entry has this path the chart is added, otherwise it is
  // taken out.
  const bool add = std::ranges::none_of(refs, [&](const data::ChartRef& r) { return r.path == path.path; });
  auto changed =
      take_collection_change(client::sync_collection_to_cloud(uuid, **entry, {std::move(ref)}, add));
  if (!changed) return;
  auto& [job, added] = *changed;
  // With a job the change is finished later by take_fav_sync, which then shows the toast and
  // announces it. Without one the change is complete here and those steps follow directly.
  if (job) {
    fav_sync_task.emplace(std::move(*job));
    return;
  }
  // Unknown marks the star's state as stale, since the default collection may have just changed.
  in_default_fav = FavState::Unknown;
  data::announce(data::Change::Collections);
  if (added) toast("fav-added", 1.5f, MessageKind::Ok);
}

std::vector<std::string> SongScene::fav_menu_options() {
  // Cleared even when there is nothing to list, so an index from an earlier menu cannot reach an
  // old collection.
  fav_menu_ids.clear();
  if (!info.id && !local_path) return {};
  const std::string path = client::collection_chart_path(info.id, local_path).path;
  std::vector<support::Uuid> uuids;
  std::optional<std::int32_t> me;
  {
    auto data = data::get_data();
    uuids = data->collection_uuids;
    if (data->me) me = data->me->id;
  }
  std::vector<std::string> labels;
  for (const support::Uuid& uuid : uuids) {
    auto entry = data::get_data()->collection(uuid);
    if (!entry) {
      QUIL_WARN(kTarget, {tarvo_log::field("err", entry.error())}, "failed to read a collection");
      continue;
    }
    const data::LocalCollection& c = **entry;
    // Collections without an id are listed for everybody; one with an id is listed just for its
    // owner. Logged out, me is empty and those with an id are left out.
    if (c.id && !(me && c.owner == me)) continue;
    const bool in = std::ranges::any_of(c.charts, [&](const data::ChartRef& r) { return r.path == path; });
    // Pushed together with its label and after the skips above, so row n of the menu is entry n of
    // fav_menu_ids.
    fav_menu_ids.push_back(uuid);
    labels.push_back(std::string(in ? "\u2713" : " ") + " " + c.name);
  }
  return labels;
}

support::Result<void> SongScene::apply_loaded_chart(LoadedChart loaded) {
  local_path = loaded.local_path;
  // The old preview is paused before it is dropped, so that it does not play on beside the new
  // one.
  if (preview) TRY(preview->pause());
  preview.reset();
  preview.emplace(TRY(create_preview_music(std::move(loaded.preview))));
  info = data::BriefChartInfo::from_chart_info(std::move(loaded.info));
  illustration = std::move(loaded.illustration);
  // The scene's info is already the new one here, so the stored list entry receives the values
  // just loaded.
  return update_local_chart_info(*local_path, info);
}

support::Result<void> SongScene::store_info() {
  if (!local_path) return std::unexpected(support::Error("the chart has no local copy"));
  return update_local_chart_info(*local_path, info);
}

support::Result<void> SongScene::launch(PlayMode mode, bool force_unlock) {
  // A path starting with ':' is a built-in chart and may be played although acts_on_local_chart
  // need not accept it; anything else must be a chart on this device.
  if (!local_path || (!local_path->starts_with(':') && !acts_on_local_chart(local_path)))
    return std::unexpected(support::Error("the chart is not on this device"));
  const bool unlock = play_unlock_flag(mode, force_unlock, *local_path);
  // The future is built before the old one is dropped, so an error here leaves play_future as it
  // was. The routine is then driven by poll_play.
  auto future = TRY(load_game_future(info.id, *local_path, static_cast<std::uint32_t>(mods.bits), mode,
                                     nullptr, transit_image, record, unlock, nullptr, play_env));
  play_future.reset();
  play_future.emplace(std::move(future));
  return {};
}

// Returns whether the frame step may go on. Most branches merely open a dialog, ask for a text or
// set up a request, whose answer is picked up in update_jobs_after_menu on a later frame.
support::Result<bool> SongScene::run_menu_action(std::string_view key, float rt) {
  if (key == "rate") {
    if (rate_dialog)
      rate_dialog->show(rt);
    else
      warn_missing_tools(key);
  } else if (key == "delete") {
    if (tools && acts_on_local_chart(local_path))
      confirm_delete(delete_confirmed);
    else
      warn_missing_tools(key);
  } else if (key == "offset") {
    TRY(launch(PlayMode::TweakOffset, false));
  } else if (key == "exercise") {
    TRY(launch(PlayMode::Exercise, false));
  } else if (key == "unlock") {
    TRY(launch(PlayMode::Normal, true));
  } else if (key == "export") {
    if (tools && acts_on_local_chart(local_path))
      export_request = tools->pick_export_file(export_file_name(info.name));
    else
      warn_missing_tools(key);
  } else if (key == "stabilize") {
    confirm_dialog(song::tr("stabilize"), song::tr("stabilize-warn"), stabilize_confirmed);
  } else if (key == "review-del") {
    confirm_delete(review_del_confirmed);
  } else if (key == "review-deny") {
    // The name given here comes back with the typed text, and update_jobs_after_menu compares it
    // to choose the action, so both spellings must match.
    ui::request_input("deny-reason", {});
  } else if (key == "review-approve") {
    confirm_dialog(song::tr("warn"), song::tr("review-approve-confirm"), review_approve_confirmed);
  } else if (key == "stabilize-deny") {
    ui::request_input("stabilize-deny-reason", {});
  } else if (key == "review-edit-tags") {
    if (!chart) {
      toast("review-not-loaded", 2.0f, MessageKind::Warn);
      // False ends this frame's update early: the jobs after the menu wait until the next frame.
      return false;
    }
    if (tags_dialog) {
      tags_dialog->set_tags(chart->tags);
      tags_dialog->show(rt);
    } else {
      warn_missing_tools(key);
    }
  } else if (key == "stabilize-approve") {
    confirm_dialog(song::tr("warn"), song::tr("stabilize-approve-confirm"), stabilize_approve_confirmed);
  } else if (key == "stabilize-comment") {
    ui::request_input("stabilize-comment", {});
  } else if (key == "stabilize-approve-ranked") {
    // The question is the same as for "stabilize-approve"; the flag makes the difference, leading
    // to StabilizeAs::Stable instead of StabilizeAs::Special.
    confirm_dialog(song::tr("warn"), song::tr("stabilize-approve-confirm"),
                   stabilize_approve_ranked_confirmed);
  }
  return true;
}

// ---- The frame -----------------------------------------------------------------------------

support::Result<void> SongScene::update(engine::TimeManager& clock) {
  t_ = static_cast<float>(clock.now());
  rt_ = static_cast<float>(clock.real_time());
  const float t = t_, rt = rt_;
  // The order matters: finished downloads and records are applied first, so a menu choice acts on
  // the current chart, and the jobs after it see flags set in this frame.
  TRY(update_jobs_before_menu(t, rt));
  if (!TRY(update_menu_choice(rt))) return {};
  return update_jobs_after_menu(t, rt);
}

support::Result<void> SongScene::update_jobs_before_menu(float t, float rt) {
  // Animations and the long press on the star.
  menu.update(t);
  fav_menu.update(t);
  // A finger resting on the star sends no touches, so the picker's time is checked here too.
  if (fav_button.pressing && fav_press && t > fav_press->time + 0.5f) open_fav_picker();
  illustration.settle(t);
  // A change the edit form made counts as unsaved until a save succeeds.
  if (editing && editing->updated) edit_dirty = true;
  if (tags_dialog) tags_dialog->update(rt);
  if (rate_dialog) rate_dialog->update(rt);

  // The dialogs' answers.
  if (tags_dialog) {
    if (auto tags = tags_dialog->take_confirmed()) {
      // With the edit panel open the tags belong to the form and wait for a save. Otherwise they
      // are a staff edit of the online chart and are sent at once.
      if (panel == SongPanel::Edit && std::isfinite(panel_time) && editing) {
        editing->info.tags = std::move(*tags);
        edit_dirty = true;
      } else if (info.id && chart) {
        // Copied here, because the list is moved into the job two lines down.
        chart->tags = *tags;
        const std::int32_t id = *info.id;
        edit_tags_task.emplace([id, tags = std::move(*tags)]() { return edit_chart_tags(id, tags); });
      } else {
        QUIL_DEBUG(kTarget, "confirmed tags with no chart record to change");
      }
    }
  }
  if (rate_dialog) {
    if (auto score = rate_dialog->take_confirmed(); score && info.id) {
      const std::int32_t id = *info.id;
      const std::int16_t value = *score;
      rate_task.emplace([id, value]() { return rate_chart(id, value); });
    }
  }

  // The closing side panel ends.
  if (panel_time < 0 && rt - -panel_time > (ui::REDUCED_MOTION ? 0.0f : kPanelSlide))
    panel_time = std::numeric_limits<float>::infinity();

  // The edit panel's requests and the collaborator completion.
  if (swap(collab_autocomplete_requested)) {
    if (editing)
      collab_task.emplace([intro = editing->info.intro]() { return complete_collaborators(intro); });
    else
      QUIL_DEBUG(kTarget, "collaborator completion asked with nothing edited");
  }
  if (swap(save_edit_requested)) save_edit();
  if (auto done = take_done(collab_task)) {
    if (!*done) {
      ui::show_error(done->error());
    } else {
      if (editing) {
        // The form may have been dropped while the names were looked up, hence the check. The new
        // intro counts as unsaved until the save started just below succeeds.
        editing->info.intro = std::move(**done);
        edit_dirty = true;
      }
      toast("collab-autocomplete-done", 1.0f, MessageKind::Ok);
      save_edit();
    }
  }

  // The chart record, the preview and the download.
  TRY(take_chart_record());
  if (auto done = take_done(preview_task)) {
    if (!*done) {
      show_with("load-preview-failed", done->error());
    } else {
      // The new music is created before the old preview is released, so a failure leaves the old
      // one in place.
      auto music = TRY(create_preview_music(std::move(**done)));
      preview.reset();
      preview.emplace(std::move(music));
    }
  }
  if (downloading) {
    auto poll = TRY(poll_chart_download(*downloading));
    if (poll.state != DownloadPoll::State::Running) {
      // The path is taken over whatever the outcome, since a stopped download may also have
      // changed what is on the device. An empty path means there is no local copy and becomes
      // nullopt.
      local_path = downloading->local_path;
      if (local_path && local_path->empty()) local_path.reset();
      downloading.reset();
      if (poll.state == DownloadPoll::State::Finished && poll.chart)
        TRY(apply_loaded_chart(std::move(*poll.chart)));
      // Entries such as "delete", "exercise" and "export" depend on the local path, so the menu is
      // built again even after a failed download.
      rebuild_menu();
    }
  }

  // The play routine's first poll, the best record.
  TRY(poll_play(false));
  return take_best_record();
}

support::Result<bool> SongScene::update_menu_choice(float rt) {
  if (!menu.changed) return true;
  // Cleared before the action runs, so a choice is handled once even if the action returns an
  // error.
  menu.changed = false;
  const std::uint64_t index = menu.selected;
  // The same entry chosen twice must count twice.
  menu.selected = popup::kNoSelection;
  // The options may have shrunk since the menu was shown; an index past the end, such as 5 with
  // five entries, is ignored.
  if (index >= menu_options.size()) return true;
  return run_menu_action(menu_options[index], rt);
}

support::Result<void> SongScene::update_jobs_after_menu(float t, float rt) {
  // The export.
  if (export_request && tools) {
    if (auto target = tools->take_export_file(*export_request)) {
      export_request.reset();
      if (!*target) {
        // A save dialog closed without a choice is no failure.
        if (target->error().kind() != support::ErrorKind::Cancelled) ui::show_error(target->error());
      } else if (!acts_on_local_chart(local_path)) {
        // The chart stopped being a local one while the save dialog was open. The target file
        // already exists at this point, so it is removed rather than left behind empty.
        if (auto removed = (*target)->remove(); !removed)
          QUIL_WARN(kTarget, {tarvo_log::field("err", removed.error())}, "failed to remove the export file");
      } else {
        export_thread.reset();
        export_thread.emplace(start_chart_export(*local_path, std::move(**target)));
      }
    }
  }
  if (export_thread) {
    if (auto outcome = poll_chart_export(*export_thread)) {
      export_thread.reset();
      if (!*outcome)
        ui::show_error(outcome->error());
      else if (tools)
        tools->notify_exported();
    }
  }

  // Deletion, the collection picker and the staff decisions.
  if (swap(*delete_confirmed)) {
    // The scene is left with a true result even when there was nothing to delete; if the deletion
    // itself fails, TRY returns first and the scene stays.
    if (tools && acts_on_local_chart(local_path)) TRY(tools->delete_local_chart(*local_path));
    next.reset();
    next.emplace(play::scene::next::PopWithResult{true});
  }
  if (fav_menu.changed) {
    fav_menu.changed = false;
    const std::uint64_t index = fav_menu.selected;
    fav_menu.selected = popup::kNoSelection;
    if (index < fav_menu_ids.size()) {
      toggle_collection(fav_menu_ids[index]);
      // A failed save is logged and does not interrupt the frame, as the change is already made in
      // memory.
      if (auto saved = data::save_data(); !saved)
        QUIL_WARN(kTarget, {tarvo_log::field("err", saved.error())}, "failed to save data");
      // The options are set again so that the check marks reflect the toggle and fav_menu_ids
      // matches the rows.
      fav_menu.set_options(fav_menu_options());
    }
  }
  if (info.id) {
    const std::int32_t id = *info.id;
    // The staff decisions share one slot, review_task, and touch() blocks input while it is
    // filled, which keeps them from overlapping.
    if (swap(*review_del_confirmed)) review_task.emplace([id]() { return delete_chart_online(id); });
    if (swap(*review_approve_confirmed)) review_task.emplace([id]() { return approve_chart_review(id); });
    if (swap(*stabilize_approve_confirmed))
      review_task.emplace([id]() { return approve_stabilization(id, client::StabilizeAs::Special); });
    if (swap(*stabilize_approve_ranked_confirmed))
      review_task.emplace([id]() { return approve_stabilization(id, client::StabilizeAs::Stable); });
    if (swap(*stabilize_confirmed)) req_stabilize_task.emplace([id]() { return request_stabilization(id); });
  }

  // The edit save and the upload.
  if (auto done = take_done(save_task)) {
    if (!*done) {
      show_with("edit-save-failed", done->error());
    } else {
      // Both marks must go: if the form's own updated stayed true, the next frame step would set
      // edit_dirty again.
      edit_dirty = false;
      if (editing) editing->updated = false;
      TRY(apply_loaded_chart(std::move(**done)));
      toast("edit-saved", 1.0f, MessageKind::Ok);
    }
  }
  if (auto done = take_done(upload_task)) {
    if (!*done) {
      show_with("upload-failed", done->error());
    } else {
      toast("upload-success", 2.0f, MessageKind::Ok);
      // The uploaded info replaces the scene's before it is stored, so the local entry gains the
      // values the service returned.
      info = std::move(**done);
      if (local_path) TRY(update_local_chart_info(*local_path, info));
      // Minus the current time starts the closing slide.
      panel_time = -rt;
    }
  }

  // The shown panel's scroll, and the leaderboard's pull to refresh.
  if (std::isfinite(panel_time)) {
    switch (panel) {
      case SongPanel::Leaderboard:
        ldb_scroll.update(t);
        // The mark is cleared first, so one pull loads the board once and not on each following
        // frame.
        if (ldb_scroll.y_scroller.pulled_start) {
          ldb_scroll.y_scroller.pulled_start = false;
          load_ldb();
        }
        break;
      case SongPanel::Info:
        info_scroll.update(t);
        break;
      case SongPanel::Mods:
        mods_scroll.update(t);
        break;
      case SongPanel::Edit:
        edit_scroll.update(t);
        break;
    }
  }

  // The upload's check and start.
  if (swap(upload_requested) && local_path) {
    verify_task.emplace([path = *local_path, id = info.id]() { return verify_chart(path, id); });
  }
  if (auto done = take_done(verify_task)) {
    if (!*done) {
      show_with("upload-failed", done->error());
    } else if (**done) {
      // A chart that passes needs no further question. Since upload_confirmed is read below, the
      // upload starts in this same frame.
      upload_confirmed = true;
    } else {
      ui::Dialog::simple(song::tr("upload-confirm-clear-ldb"))
          .with_buttons({common_text("cancel"), common_text("confirm")})
          .with_listener([](ui::Dialog&, std::int32_t button) {
            if (button == 1) upload_confirmed = true;
            return false;
          })
          .show();
    }
  }
  if (swap(upload_confirmed) && local_path) {
    upload_task.emplace([path = *local_path, id = info.id, created = info.created]() {
      return upload_chart(path, id, created);
    });
  }

  // The leaderboard.
  take_ldb(rt);

  // Typed texts, the picked archive and the overwrite.
  if (auto answer = ui::take_input()) {
    // The text is shared by all users of the input box. An answer with another name, or one
    // arriving for a chart without an id, is handed back so that its owner can take it.
    auto& [id_text, text] = *answer;
    if (info.id &&
        (id_text == "deny-reason" || id_text == "stabilize-comment" || id_text == "stabilize-deny-reason")) {
      const std::int32_t id = *info.id;
      if (id_text == "deny-reason")
        review_task.emplace([id, text]() { return deny_chart_review(id, text); });
      else if (id_text == "stabilize-comment")
        review_task.emplace([id, text]() { return comment_stabilization(id, text); });
      else
        review_task.emplace([id, text]() { return deny_stabilization(id, text); });
    } else {
      ui::return_input(std::move(id_text), std::move(text));
    }
  }
  if (auto file = ui::take_file()) {
    if (file->first == "overwrite") {
      overwrite_path = std::move(file->second);
      // A confirmation left over from an earlier archive must not apply to this one.
      overwrite_confirmed = false;
      ui::Dialog::simple(song::tr("edit-overwrite-confirm"))
          .with_buttons({common_text("cancel"), common_text("confirm")})
          .with_listener([](ui::Dialog&, std::int32_t button) {
            if (button == 1) overwrite_confirmed = true;
            return false;
          })
          .show();
    } else {
      ui::return_file(std::move(file->first), std::move(file->second));
    }
  }
  if (swap(overwrite_confirmed)) {
    if (overwrite_path && acts_on_local_chart(local_path) && info.id && info.uploader) {
      overwrite_task.emplace(
          [archive = std::move(*overwrite_path), path = *local_path, texture = illustration.full_texture,
           id = *info.id,
           uploader = *info.uploader]() { return overwrite_chart(path, archive, texture, id, uploader); });
      // The archive path has been moved into the job; clearing it means another overwrite needs a
      // newly picked file.
      overwrite_path.reset();
    } else {
      QUIL_DEBUG(kTarget, "overwrite confirmed without an archive or an uploaded local chart");
    }
  }
  if (auto done = take_done(overwrite_task)) {
    if (!*done) {
      show_with("edit-overwrite-failed", done->error());
    } else {
      TRY(apply_loaded_chart(std::move(**done)));
      toast("edit-overwrite-success", 2.0f, MessageKind::Ok);
    }
  }

  // The staff and rating answers, the update question.
  if (auto done = take_done(review_task)) {
    if (!*done)
      show_with("review-action-failed", done->error());
    else
      MessageBuilder(std::move(**done)).kind(MessageKind::Ok).duration(2.0f);
  }
  if (auto done = take_done(req_stabilize_task)) {
    if (!*done)
      show_with("stabilize-failed", done->error());
    else
      toast("stabilize-requested", 2.0f, MessageKind::Ok);
  }
  if (auto done = take_done(edit_tags_task)) {
    if (!*done)
      show_with("review-edit-tags-failed", done->error());
    else
      toast("review-edit-tags-done", 2.0f, MessageKind::Ok);
  }
  if (auto done = take_done(rate_task)) {
    if (!*done)
      show_with("rate-failed", done->error());
    else
      toast("rate-done", 2.0f, MessageKind::Ok);
    // The dialog closes after a failure too; the error is shown separately.
    if (rate_dialog) rate_dialog->close(rt);
  }
  if (swap(*update_confirmed)) TRY(start_download());
  if (auto done = take_done(rating_task)) {
    if (!*done) {
      // The rating is extra information on this screen, so its failure goes to the log and not to
      // the player.
      QUIL_WARN(kTarget, {tarvo_log::field("err", done->error())}, "failed to fetch my rating status");
    } else {
      my_rating = **done;
      if (rate_dialog) rate_dialog->set_score(**done);
    }
  }

  // The second poll, the collection answer, the discarded edits, the slide.
  TRY(poll_play(true));
  TRY(take_fav_sync());
  if (swap(*discard_edits_confirmed)) panel_time = -rt;
  // NaN means the transition has not begun. It starts in the first frame that finds a texture,
  // which is read under the image's mutex because the play routine shares that image.
  if (std::isnan(transit_start) && !ui::REDUCED_MOTION) {
    std::lock_guard lock(transit_image->mutex);
    if (transit_image->texture) transit_start = rt;
  }
  return {};
}

support::Result<void> SongScene::take_chart_record() {
  auto done = take_done(chart_task);
  if (!done) return {};
  if (!*done) {
    show_with("load-charts-failed", done->error());
    return {};
  }
  if (**done) {
    // The first star reaches the finished result, the second its value, just tested for holding a
    // record; the remaining two lead to the record itself.
    chart = ****done;
    if (local_path) {
      // An update is offered just for a chart that has a local copy to compare with, and the kind
      // decides whether the text speaks of new files or of changed info alone.
      const client::ChartUpdateKind kind = client::chart_update_kind(info, *chart);
      if (kind != client::ChartUpdateKind::none) {
        confirm_dialog(song::tr("need-update"),
                       song::tr(kind == client::ChartUpdateKind::file ? "need-update-content"
                                                                      : "need-update-info-only-content"),
                       update_confirmed);
      }
    }
  } else if (local_path && !local_path->starts_with(':')) {
    // The service no longer knows the chart: the local copy becomes a chart of this device.
    const std::string charts = TRY(charts_dir());
    const std::filesystem::path folder = TRY(engine::fs::join_inside(charts, *local_path));
    const auto text = TRY(support::with_context(
        ::platform::read_capped(folder / "info.yml", chart::kMaxInfoFileBytes), "cannot read info.yml"));
    chart::ChartInfo chart_info = TRY(chart::read_chart_info(text));
    // With no id the chart counts as the player's own in own_chart, and the menu drops the entries
    // that need one. The other service fields go with it, so nothing of the old upload remains.
    chart_info.id.reset();
    chart_info.uploader.reset();
    chart_info.created.reset();
    chart_info.updated.reset();
    chart_info.chart_updated.reset();
    // The folder's file is written first, then the scene's info, then the stored list entry. An
    // error stops the chain before the later ones change.
    TRY(chart::save_chart_info(folder, chart_info));
    info = data::BriefChartInfo::from_chart_info(std::move(chart_info));
    TRY(store_info());
  }
  // The record decides the staff entries and the loss of an id removes others, so both outcomes
  // need a new menu.
  rebuild_menu();
  return {};
}

support::Result<void> SongScene::take_best_record() {
  auto done = take_done(best_task);
  if (!done) return {};
  if (!*done) {
    QUIL_WARN(kTarget, {tarvo_log::field("err", done->error())}, "failed to fetch best record");
    return {};
  }
  const data::SimpleRecord& best = **done;
  // A negative score is raised to 0 before the conversion; cast directly, -5 would become
  // 4294967291 and beat any real record.
  const play::scene::PlayRecord as_play{static_cast<std::uint32_t>(std::max(best.score, 0)),
                                        best.accuracy.value, best.full_combo};
  if (!local_path) {
    keep_best(record, as_play);
    return {};
  }
  bool changed = false;
  std::optional<data::SimpleRecord> kept;
  {
    auto data = data::get_data_mut();
    auto chart_it = std::ranges::find(data->charts, *local_path, &data::LocalChart::local_path);
    // A chart in the list keeps its record there; one outside it, such as a path not found in
    // charts, uses local_records under the same path.
    std::optional<data::SimpleRecord>& target =
        chart_it != data->charts.end() ? chart_it->record : data->local_records[*local_path];
    changed = keep_best(target, as_play);
    // Copied while the data is still held, because target refers into it and must not be used
    // after the block.
    kept = target;
  }
  if (changed) TRY(data::save_data());
  record = kept;
  return {};
}

support::Result<void> SongScene::poll_play(bool second) {
  // Called twice per frame. The parameter affects failures alone: on the first call the player
  // gets a dialog that offers offline play, on the second the error is returned from update.
  if (!play_future) return {};
  if (!play_future->poll()) return {};
  auto result = play_future->take_result();
  play_future.reset();
  if (!result) {
    // Both ways out of a failed play stop the slide, or the next frame would start it again.
    {
      std::lock_guard lock(transit_image->mutex);
      transit_image->texture.reset();
    }
    transit_start = std::numeric_limits<float>::quiet_NaN();
    if (second) return std::unexpected(std::move(result).error());
    QUIL_ERROR(kTarget, {tarvo_log::field("err", result.error())}, "failed to play");
    ui::Dialog::plain(song::tr("failed-to-play"), result.error().display())
        .with_buttons({song::tr("play-cancel"), song::tr("play-switch-to-offline")})
        .with_listener([](ui::Dialog&, std::int32_t button) {
          // A negative number, a dialog closed without a button, must be excluded before the cast,
          // which would turn -1 into a huge index.
          if (button >= 0) switch_to_offline(static_cast<std::size_t>(button));
          return false;
        })
        .show();
    return {};
  }
  next.reset();
  // The finished routine yields the play scene, which is pushed on top so that this one remains
  // underneath.
  next.emplace(play::scene::next::Push{std::move(*result)});
  return {};
}

support::Result<void> SongScene::take_fav_sync() {
  auto done = take_done(fav_sync_task);
  if (!done) return {};
  if (!*done) {
    ui::show_error(done->error());
    return {};
  }
  // An answer older than the newest change changes nothing, but the toggle has already
  // saved the local change, so the lists still reload.
  const bool applied = TRY(client::apply_collection_sync(**done));
  if (!applied) QUIL_DEBUG(kTarget, "a collection answer older than the newest change was passed over");
  // The toast depends on the direction of the change, not on applied, because the player's own
  // toggle has taken effect either way.
  if ((*done)->add) toast("fav-added", 1.5f, MessageKind::Ok);
  data::announce(data::Change::Collections);
  in_default_fav = FavState::Unknown;
  return {};
}

void SongScene::take_ldb(float rt) {
  auto done = take_done(ldb_task);
  if (!done) return;
  // On failure ldb_records stays empty, as load_ldb cleared it when the job began.
  if (!*done) {
    show_with("ldb-load-failed", done->error());
    return;
  }
  std::optional<std::int32_t> me;
  if (auto data = data::get_data(); data->me) me = data->me->id;
  // Reset first, so a board without the player does not keep the rank from the one before.
  ldb_my_rank = {};
  std::vector<LeaderboardRow> rows;
  rows.reserve((*done)->size());
  for (client::RankedRecord& r : **done) {
    // The player id and the rank are read before the record is moved into its row at the end of
    // the loop body; keep that order.
    if (me && r.record.player == *me) ldb_my_rank = {true, r.rank};
    client::user_cache().request(r.record.player);
    rows.push_back(LeaderboardRow{std::move(r), {}});
  }
  ldb_records = std::move(rows);
  // The fade starts with the rows already in place, timed by the real clock like the panels.
  ldb_fader.start_at(rt, false);
}

}  // namespace tarvo::scene
