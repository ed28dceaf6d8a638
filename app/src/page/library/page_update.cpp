// The library page's per-frame update: the results of its jobs, the choices of its menus
// and dialogs, and the actions on the selected charts (delete, select all and invert,
// moves, favourites and export).

#include <algorithm>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "service/client/model/permissions.h"
#include "service/data/data.h"
#include "page/library/internal.h"
#include "app/collection_sync_outcome.h"
#include "app/page/library/page.h"
#include "engine/fs.h"
#include "ui/dialog.h"
#include "ui/input.h"
#include "ui/message.h"

namespace tarvo::page::library {

namespace {

using ui::MessageKind;

void toast(const std::string& key, float seconds, MessageKind kind = MessageKind::Ok) {
  ui::post_message(tr(key), seconds, kind);
}

// The data record is written; its failure is shown in place of the toast that would have
// said the action was done (the record keeps the change, and the next save writes it).
void save_then_toast(const std::string& key, float seconds) {
  auto saved = data::save_data();
  if (!saved) {
    ui::show_error(saved.error());
    return;
  }
  toast(key, seconds);
}

// The keys of the cards in list order, each once.
std::vector<data::ChartRef> unique_keys(const std::vector<charts_view::ChartCard>& cards,
                                        const std::unordered_set<std::string>* leave_out) {
  // Charts are told apart by path alone. With leave_out null nothing is dropped, which gives
  // "select all"; with the current selection's paths it gives the inverse.
  std::vector<data::ChartRef> out;
  std::unordered_set<std::string> seen;
  for (const charts_view::ChartCard& card : cards) {
    data::ChartRef key = card.entry.chart_ref();
    if (leave_out && leave_out->contains(key.path)) continue;
    // insert reports whether the path was new, so a chart shown on two cards keeps the place of
    // its first card.
    if (!seen.insert(key.path).second) continue;
    out.push_back(std::move(key));
  }
  return out;
}

// Puts the item so that it ends at index to of the finished list, counted after the removal. With
// [a, b, c, d], from 0 and to 2, the erase leaves [b, c, d] and the insert gives [b, c, a, d]. A
// to past the end is capped to an append; from has no such cap, so callers check it first.
template <class T>
void move_within(std::vector<T>& list, std::size_t from, std::size_t to) {
  T moving = std::move(list[from]);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(to, list.size())), std::move(moving));
}

}  // namespace

// collection is an index into collection_uuids, so it can point past the end once the list gets
// shorter. update calls this before its numbered steps, which use the index. The data handle is
// dropped at the end of the inner block, ahead of chart_list.
void LibraryPage::check_collection(SharedState& state) {
  if (!collection) return;
  bool stale = false;
  {
    auto data = data::get_data();
    stale = *collection >= data->collection_uuids.size();
  }
  if (!stale) return;
  collection.reset();
  chart_list(state);
}

// Asks the cards on show first, where the folder is already known, and falls back to
// resolve_chart_folder for a chart that has no card or whose card has no local path. An empty
// optional is not an error: delete_selection passes over such a chart.
support::Result<std::optional<std::string>> LibraryPage::folder_of(const data::ChartRef& key) {
  if (grid().cards)
    for (const charts_view::ChartCard& card : *grid().cards)
      if (card.entry.chart_ref().path == key.path && card.entry.local_path)
        return std::optional<std::string>(*card.entry.local_path);
  return resolve_chart_folder(key, *env_.root);
}

// The steps run in a fixed order, since later ones build on what earlier ones settled: the tab
// switch drops a query before its result would be taken, and a move is stored before reordering is
// switched on or off. A step that fails ends the frame there. One-shot flags and slots are emptied
// as they are read, so a failed step is not repeated from the same request, and jobs not yet
// reached keep their results for a later frame.
support::Result<void> LibraryPage::update(SharedState& state) {
  const float t = state.t;
  {
    auto data = data::get_data();
    // Worked out anew each frame from the signed-in user's roles, so a change of user reaches the
    // tag dialog without a separate notice. With no user the permissions are the default ones.
    tags.permissions = data->me ? client::Roles{data->me->roles}.permissions() : client::Permissions{};
  }
  check_collection(state);

  // 1. The favourites page's cover pick.
  if (charts_view::pick_mode && charts_view::picked_chart) {
    // The slot is emptied and pick mode left before the page is made, so one pick leads to one
    // push even when making the page fails or no maker is set.
    std::optional<charts_view::PickedChart> picked = std::exchange(charts_view::picked_chart, std::nullopt);
    charts_view::pick_mode = false;
    if (env_.favorites) {
      auto made = env_.favorites(icons, rank_icons, collection, std::move(picked));
      if (!made) return std::unexpected(std::move(made).error());
      next = NextPage(next_page::Push{std::move(*made)});
    }
  }
  // 2. (The collection chosen on the favourites page arrives as its result.)
  const bool local = selected_tab().kind == LibraryTabKind::Local;
  // 3. Rating is an order of the online lists only.
  if (local && order == scene::ChartOrder::Rating) {
    // This comes ahead of the tab switch, so a reload there in the same frame already uses Time,
    // newest setting included, and not Rating.
    order = scene::ChartOrder::Time;
    order_desc = true;
  }
  // 4.
  tags.update(t);
  rate.finish_animation(t);
  // 5. Tab switch.
  if (tabs.take_changed()) {
    // The selection is dropped on all tabs, not just the one now shown.
    for (auto& entry : tabs.tabs) entry.content.view.selection.reset();
    reset_scroll(grid());
    // The running query belongs to the tab that was left. Dropping it before step 7 keeps its
    // answer from landing in the new tab's list.
    query_task.reset();
    reload_list(state);
  }
  // 6. Filter dialogs: a switch between them is no close.
  if (std::exchange(tags.switch_to_rating, false)) {
    filter_uses_tags = false;
    rate.open(t);
  } else if (rate.take_to_tags()) {
    filter_uses_tags = true;
    tags.open(t);
  } else if ((tags_was_open && !tags.shown) || (rate_was_open && !rate.shown)) {
    // A changed filter gives a different result list, so loading starts again from page 0.
    page = 0;
    load_online(state);
  }
  // Stored after the branches so that a close counts in one frame. With tags_was_open true and
  // shown false the list loads once, then the flag turns false. A dialog hidden by a switch is
  // recorded here too, so the next frame doesn't take it for a close.
  tags_was_open = tags.shown;
  rate_was_open = rate.shown;
  // 7.
  TRY(take_query_result(state));
  // 8.
  order_key_menu.update(t);
  order_menu.update(t);
  multi_menu.update(t);
  select_menu.update(t);
  // 9.
  for (charts_view::ChartEntry& item : state.chart_items) item.illustration.settle(t);
  // 10.
  const bool online = selected_tab().kind != LibraryTabKind::Local;
  // The local tab without an open collection has nothing to refresh, and neither branch below
  // starts anything for it.
  grid().refresh_hint = online || collection.has_value();
  const bool refresh = TRY(grid().update(t));
  if (refresh) {
    if (online)
      load_online(state);
    else if (collection)
      start_collection_refresh();
  }
  // 11.
  if (local_charts_seen.take()) {
    load_local_chart_items(state);
    chart_list(state);
  }
  // 12.
  text_input(state);
  // 13.
  TRY(take_create_fav(state));
  // 14.
  if (delete_confirmed->exchange(false)) TRY(delete_selection(state));
  // 15.
  order_choices(state);
  // 16.
  TRY(multi_action(state));
  // 17.
  select_action();
  // 18.
  fav_menu_choice();
  // 19. Asking again never starts another check.
  const std::uint64_t generation = env_.terms->fetch_done->load();
  // terms_seen moves on only when recheck_terms returns true. Otherwise the same generation still
  // differs next frame and the check is asked for again.
  if (generation != terms_seen && scene::recheck_terms(false, *env_.terms)) terms_seen = generation;
  // 20. A failed check has shown its error; retrying would only start the next one.
  if (load_waiting && env_.terms->failures != waiting_failures) {
    // waiting_failures is the count the failures are compared with, so a change in it means a
    // check has failed since. Clearing load_waiting here makes the notice appear once and keeps
    // the next statement from starting the load.
    load_waiting = false;
    grid().notice = common_tr("fetch-tos-policy-failed");
  }
  if (load_waiting && data::get_data()->terms_modified) load_online(state);
  // 21.
  const bool go_on = TRY(move_card(state));
  // move_card returns false for a move refused under a sort. The remaining steps then wait one
  // frame; the move is already used up, so it can't block them again.
  if (!go_on) return {};
  // 22.
  editing_switch();
  // 23.
  TRY(take_collection_jobs(state));
  // 24.
  run_export(state);
  // 25.
  TRY(take_fav_jobs(state));
  return {};
}

// Takes the one pending answer and sorts it by the id given to request_input. The search text
// reloads the list; a "new_fav" name, asked for by multi_action, starts the job that
// take_create_fav finishes.
void LibraryPage::text_input(SharedState& state) {
  auto answer = ui::take_input();
  if (!answer) return;
  auto& [id, text] = *answer;
  if (id == "search") {
    search = std::move(text);
    reload_list(state);
  } else if (id == "new_fav") {
    if (text.empty()) {
      ui::post_message(tr("name-empty"), 2, MessageKind::Error);
      return;
    }
    // The selection may have gone while the dialog was open, for instance through a tab switch;
    // the name is then dropped.
    if (!grid().selection) return;
    create_fav_task.emplace(fill_new_collection_charts(std::move(text), *grid().selection));
  } else {
    // take_input has already removed the answer, so one meant for another asker must be put back
    // or it would be lost.
    ui::return_input(std::move(id), std::move(text));
  }
}

// take gives nothing while the job runs and then a Result, so there are two layers to unwrap. The
// result has been moved out of the task, which is why the task can be reset before name and refs
// are read.
support::Result<void> LibraryPage::take_create_fav(SharedState& state) {
  if (!create_fav_task) return {};
  auto result = create_fav_task->take();
  if (!result) return {};
  create_fav_task.reset();
  if (!*result) {
    ui::show_error(result->error());
    return {};
  }
  auto& [name, refs] = **result;
  grid().selection.reset();
  data::LocalCollection made;
  made.name = std::move(name);
  made.charts = std::move(refs);
  std::size_t index = 0;
  {
    auto data = data::get_data_mut();
    TRY(data->create_collection(std::move(made), *env_.root));
    // The new collection is expected at the end of collection_uuids. Its index is read under the
    // same handle that created it, before anything else can change the list.
    index = data->collection_uuids.size() - 1;
  }
  save_then_toast("fav-created", 2);
  collection = index;
  chart_list(state);
  return {};
}

// Runs after the user has confirmed. Folders are removed first and the records are erased in one
// pass at the end, for the folders gathered in deleted.
support::Result<void> LibraryPage::delete_selection(SharedState& state) {
  std::optional<std::vector<data::ChartRef>> selection = std::exchange(grid().selection, std::nullopt);
  std::vector<data::ChartRef> keys;
  {
    std::set<std::string> seen;
    if (selection)
      for (data::ChartRef& key : *selection)
        if (seen.insert(key.path).second) keys.push_back(std::move(key));
  }
  const std::string charts = TRY(env_.root->charts_dir());
  const engine::fs::Dir dir = TRY(engine::fs::Dir::open(charts));
  std::set<std::string> deleted;
  for (const data::ChartRef& key : keys) {
    const std::optional<std::string> folder = TRY(folder_of(key));
    if (!folder) continue;
    // Joined below the charts folder, never the folder itself, links not followed.
    auto removed = dir.remove_dir_all(*folder);
    if (!removed && removed.error().kind() != support::ErrorKind::NotFound)
      return std::unexpected(std::move(removed).error());
    // Reached also when the folder was already gone (NotFound), so that a record without a folder
    // is cleared as well.
    deleted.insert(*folder);
  }
  {
    auto data = data::get_data_mut();
    // Records are matched by local_path, so folder_of must give the folder in the same form as the
    // record holds it.
    std::erase_if(data->charts, [&](const data::LocalChart& c) { return deleted.contains(c.local_path); });
  }
  save_then_toast("multi-deleted", 2);
  load_local_chart_items(state);
  chart_list(state);
  return {};
}

// The two menus work as a pair: row 0 of the order menu asks for the key menu, row 1 flips the
// direction. The changed flags are cleared as they are read, so one tap acts once. Both rows act
// as commands, hence the reset to kNoSelection after a change.
void LibraryPage::order_choices(SharedState& state) {
  if (order_menu.changed) {
    order_menu.changed = false;
    if (order_menu.selected == 0) {
      open_order_key_menu = true;
    } else if (order_menu.selected == 1) {
      order_desc = !order_desc;
      set_order_menu();
      order_menu.selected = popup::kNoSelection;
      reload_list(state);
    }
  }
  if (order_key_menu.changed) {
    order_key_menu.changed = false;
    if (order_key_menu.selected < order_keys.size()) {
      order = order_keys[order_key_menu.selected];
      // The direction is set afresh with the key and doesn't carry over: Time and Rating start
      // descending, other keys ascending.
      order_desc = order == scene::ChartOrder::Time || order == scene::ChartOrder::Rating;
      order_menu.selected = popup::kNoSelection;
      set_order_menu();
      reload_list(state);
    }
  }
}

// Rows are matched by key and not by number, so multi_menu_keys can hold different rows at
// different times. It must stay in step with the rows shown, as the selected row indexes it.
support::Result<void> LibraryPage::multi_action(SharedState& state) {
  if (!multi_menu.changed) return {};
  multi_menu.changed = false;
  const float t = state.t;
  if (multi_menu.selected >= multi_menu_keys.size()) return {};
  const std::string key = multi_menu_keys[multi_menu.selected];
  if (key == "multi-export") {
    multi_menu.close(t);
    TRY(request_export(state));
  } else if (key == "multi-delete") {
    multi_menu.close(t);
    // Nothing is deleted here. The dialog gets delete_confirmed, which update reads at step 14 of
    // a later frame before it calls delete_selection.
    const std::size_t count = grid().selection ? grid().selection->size() : 0;
    scene::confirm_dialog(common_tr("del-confirm"),
                          tr("multi-delete-confirm", l10n::L10nArgs().set("count", count)), delete_confirmed);
  } else if (key == "multi-create-fav") {
    multi_menu.close(t);
    ui::request_input("new_fav", {});
  } else if (key == "multi-manage-fav") {
    if (auto options = fav_folder_options()) {
      fav_menu.set_options(std::move(*options));
      open_fav_menu = true;
      // The multi menu stays open under the folder menu; its mark is cleared because the row is a
      // command.
      multi_menu.selected = popup::kNoSelection;
    }
  }
  return {};
}

// Row 0 selects all shown cards and row 1 inverts. With cards a, b, c and b selected, inverting
// gives a, c. The new selection is built from the cards alone, so a selected chart that is not
// among them drops out.
void LibraryPage::select_action() {
  if (!select_menu.changed) return;
  select_menu.changed = false;
  charts_view::ChartsView& g = grid();
  if (!g.selection || !g.cards) return;
  if (select_menu.selected == 0) {
    g.selection = unique_keys(*g.cards, nullptr);
  } else if (select_menu.selected == 1) {
    std::unordered_set<std::string> current;
    for (const data::ChartRef& key : *g.selection) current.insert(key.path);
    g.selection = unique_keys(*g.cards, &current);
  }
}

// fav_menu_targets runs parallel to the menu's rows. A folder with holds_all set gets the charts
// removed, any other gets them added: the flag is negated to form the job's add argument.
// take_fav_jobs picks up the result.
void LibraryPage::fav_menu_choice() {
  if (!fav_menu.changed) return;
  fav_menu.changed = false;
  const std::uint64_t chosen = fav_menu.selected;
  fav_menu.selected = popup::kNoSelection;
  if (chosen >= fav_menu_targets.size() || !grid().selection) return;
  const auto [uuid, holds_all] = fav_menu_targets[chosen];
  fav_edit_task.emplace(fill_collection_edit_charts(*grid().selection, uuid, !holds_all));
}

// Returns false solely for a move refused because of the sort. Places that no longer fit the list
// are dropped with true, so the rest of the frame still runs.
support::Result<bool> LibraryPage::move_card(SharedState& state) {
  charts_view::ChartsView& g = grid();
  if (!g.moved) return true;
  const auto [from, to] = *std::exchange(g.moved, std::nullopt);
  // Only the stored order can take a move: under a sort the shown places say nothing of it.
  if (order != scene::ChartOrder::Time) {
    toast("order-update-failed-sort", 2, MessageKind::Error);
    return false;
  }
  if (collection) {
    if (from >= shown_refs.size() || to >= shown_refs.size()) return true;
    // The shown places stand for references of the collection's own list, which the view
    // may show reversed and with references left out.
    const std::size_t from_ref = shown_refs[from], to_ref = shown_refs[to];
    // The edit is made on a copy and reaches the stored collection through save_collection. The
    // uuid is read under the same handle, so index and uuid name the same collection.
    data::LocalCollection copy;
    support::Uuid uuid;
    {
      auto data = data::get_data();
      auto entry = TRY(data->collection_at(*collection, *env_.root));
      copy = *entry;
      uuid = data->collection_uuids[*collection];
    }
    if (from_ref >= copy.charts.size() || to_ref >= copy.charts.size()) return true;
    // For [a, b, c, d] shown reversed, shown_refs is [3, 2, 1, 0]. Dragging place 0 to 1 moves
    // reference 3 to 2 and stores [a, b, d, c], shown as c, d, b, a.
    move_within(copy.charts, from_ref, to_ref);
    // Must be read before copy is moved into save_collection.
    const bool online = copy.id.has_value();
    {
      auto data = data::get_data();
      TRY(data->save_collection(uuid, std::move(copy), *env_.root));
    }
    save_then_toast("order-updated", 2);
    if (online && !data::get_data()->config.offline_mode && env_.replace_cloud_collection) {
      // The false here becomes true in take_collection_jobs once the user has confirmed replacing
      // an outdated cloud copy. That method also takes this job's answer.
      if (auto job = env_.replace_cloud_collection(*collection, false)) sync_task.emplace(std::move(*job));
    }
    chart_list(state);
    return true;
  }
  {
    auto data = data::get_data_mut();
    const std::size_t n = data->charts.size();
    if (from >= n || to >= n) return true;
    if (order_desc)
      move_within(data->charts, n - 1 - from, n - 1 - to);
    else
      move_within(data->charts, from, to);
  }
  save_then_toast("order-updated", 2);
  load_local_chart_items(state);
  return true;
}

// Reordering needs the local tab, no search text and, within a collection, one that is the user's
// own. A search hides entries, so its places would not match the stored list. Switching off also
// drops a half-made or waiting move, which would otherwise be applied later to another list.
void LibraryPage::editing_switch() {
  charts_view::ChartsView& g = grid();
  bool on = true;
  if (selected_tab().kind != LibraryTabKind::Local || !search.empty())
    on = false;
  else if (collection)
    on = collection_is_mine(*collection);
  g.can_reorder = on;
  if (!on) {
    g.pending_placement.reset();
    g.moved.reset();
  }
}

void LibraryPage::start_collection_refresh() {
  if (!collection) return;
  std::optional<data::CollectionCache::Entry> entry;
  support::Uuid uuid;
  {
    auto data = data::get_data();
    auto got = data->collection_at(*collection, *env_.root);
    if (!got) {
      ui::show_error(got.error());
      return;
    }
    entry = std::move(*got);
    uuid = data->collection_uuids[*collection];
  }
  // c refers into entry, so entry has to live to the end of the method; it was moved out of the
  // block to outlast the data handle. A collection with an id is fetched whole from the service,
  // one without has its chart references refreshed.
  const data::LocalCollection& c = **entry;
  if (c.id) {
    if (data::get_data()->config.offline_mode) return;
    sync_task.emplace(SyncJob(fetch_collection(*c.id)));
  } else {
    collection_refresh_task.emplace(refresh_collection_charts(uuid, c.charts));
  }
}

support::Result<void> LibraryPage::take_collection_jobs(SharedState& state) {
  if (collection_refresh_task) {
    if (auto result = collection_refresh_task->take()) {
      collection_refresh_task.reset();
      if (!*result) {
        ui::show_error(result->error());
      } else {
        auto& [uuid, refs] = **result;
        {
          auto data = data::get_data();
          // The copy is read now and not when the job began, so only the charts are replaced and
          // other changes made in the meantime stay.
          data::LocalCollection copy = *TRY(data->collection(uuid, *env_.root));
          copy.charts = std::move(refs);
          TRY(data->save_collection(uuid, std::move(copy), *env_.root));
        }
        save_then_toast("fav-synced", 2);
        chart_list(state);
      }
    }
  }
  if (sync_task) {
    // The service's copy of the collection, outdated, or the error.
    std::optional<support::Result<CollectionUpdateResult>> answer;
    // sync_task holds one of several job types. The visit turns their different results into one
    // answer type, and the task is reset only afterwards, because the visitor works on a reference
    // into it.
    std::visit(
        [&](auto& task) {
          if (auto r = task.take()) {
            if (!*r)
              answer.emplace(std::unexpected(std::move(*r).error()));
            else
              answer.emplace(CollectionUpdateResult(std::move(**r)));
          }
        },
        *sync_task);
    if (answer) {
      sync_task.reset();
      if (!*answer) {
        support::Error error = std::move(*answer).error();
        error.context(tr("fav-sync-failed"));
        ui::show_error(error);
      } else if (std::holds_alternative<CollectionOutdated>(**answer)) {
        scene::confirm_dialog(tr("sync-to-cloud"), tr("sync-outdated"), sync_confirmed);
      } else {
        const client::Collection& remote = std::get<client::Collection>(**answer);
        bool found = false;
        {
          auto data = data::get_data();
          for (const support::Uuid& uuid : data->collection_uuids) {
            auto entry = data->collection(uuid, *env_.root);
            // The match is by the service's id and not by the open collection, as the user may
            // have opened another since. Entries that can't be read are passed over.
            if (!entry || (*entry)->id != remote.id) continue;
            TRY(data->save_collection(uuid, client::local_collection_from_remote(**entry, remote),
                                      *env_.root));
            found = true;
            break;
          }
        }
        // If the local collection was removed while the job ran, there is no toast, but the list
        // is still rebuilt.
        if (found) save_then_toast("fav-synced", 2);
        chart_list(state);
      }
    }
  }
  // The exchange comes first in the condition, so a confirmation is used up even when no
  // collection is open and can't later apply to a different one.
  if (sync_confirmed->exchange(false) && collection && env_.replace_cloud_collection) {
    if (auto job = env_.replace_cloud_collection(*collection, true)) sync_task.emplace(std::move(*job));
  }
  return {};
}

// A change runs in two stages. The finished edit job gives references, which
// sync_collection_to_cloud applies; if that yields a cloud job, it goes into cloud_update_task,
// which the second half of this method polls from this same call on.
support::Result<void> LibraryPage::take_fav_jobs(SharedState& state) {
  const float t = state.t;
  if (fav_edit_task) {
    if (auto result = fav_edit_task->take()) {
      fav_edit_task.reset();
      if (!*result) {
        ui::show_error(result->error());
      } else {
        auto& [refs, uuid, add] = **result;
        std::optional<data::LocalCollection> copy;
        {
          auto data = data::get_data();
          auto entry = data->collection(uuid, *env_.root);
          if (!entry) {
            ui::show_error(entry.error());
          } else {
            copy = **entry;
          }
        }
        if (copy) {
          auto changed = take_collection_change(
              client::sync_collection_to_cloud(uuid, std::move(*copy), std::move(refs), add, *env_.root));
          // Three outcomes: with a cloud job the toast waits for its answer, without one the
          // change is complete and told at once, and with no change there is no toast. The data
          // record is saved in all three.
          if (changed && changed->job) {
            cloud_update_task.emplace(std::move(*changed->job));
            auto saved = data::save_data();
            if (!saved) ui::show_error(saved.error());
          } else if (changed) {
            save_then_toast(add ? "multi-added-to-fav" : "multi-removed-from-fav", 1);
          } else {
            auto saved = data::save_data();
            if (!saved) ui::show_error(saved.error());
          }
          bool shown = false;
          {
            auto data = data::get_data();
            shown = collection && *collection < data->collection_uuids.size() &&
                    data->collection_uuids[*collection] == uuid;
          }
          // When the edited collection is the open one, its cards change, so the selection and
          // both menus go. Otherwise the menus stay and the folder rows are rebuilt, since their
          // holds_all flags may have changed.
          if (shown) {
            fav_menu.close(t);
            multi_menu.close(t);
            grid().selection.reset();
            chart_list(state);
          } else if (auto options = fav_folder_options()) {
            fav_menu.set_options(std::move(*options));
          }
        }
      }
    }
  }
  if (cloud_update_task) {
    if (auto result = cloud_update_task->take()) {
      cloud_update_task.reset();
      if (!*result) {
        ui::show_error(result->error());
      } else {
        // Only the newest change's answer is kept; the toast tells of this change either way.
        TRY(client::apply_collection_sync(**result, *env_.root));
        toast((*result)->add ? "multi-added-to-fav" : "multi-removed-from-fav", 2);
        if (collection) chart_list(state);
      }
    }
  }
  return {};
}

}  // namespace tarvo::page::library
