// The favourites page: its construction, touches, per-frame update and every flow of its
// menus.

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "service/client/client.h"
#include "service/client/collection_sync.h"
#include "service/client/service.h"
#include "service/client/user_cache.h"
#include "service/data/data.h"
#include "service/data/dirty.h"
#include "app/page/favorites.h"
#include "app/kit/helpers.h"
#include "app/page/library/chart_refs.h"
#include "app/kit/terms.h"
#include "engine/ext/links.h"
#include "internal.h"
#include "log/log.h"
#include "support/utf8.h"
#include "ui/dialog.h"
#include "ui/input.h"
#include "ui/message.h"
#include "ui/sound.h"

namespace tarvo::page::favorites {

namespace {

using support::Result;
using Entry = data::CollectionCache::Entry;

void toast(std::string_view key, ui::MessageKind kind) { ui::post_message(tr(key), 2, kind); }
void ok_toast(std::string_view key) { toast(key, ui::MessageKind::Ok); }
void error_toast(std::string_view key) { toast(key, ui::MessageKind::Error); }

bool offline_mode() { return data::get_data()->config.offline_mode; }

// The collection at `index` with its UUID.
Result<std::pair<support::Uuid, Entry>> load(std::size_t index) {
  auto data = data::get_data();
  // Indexes come from cards and the selection, which can be older than the list, so they are
  // checked here before use.
  if (index >= data->collection_uuids.size())
    return support::fail(fmt::format("no favourites collection at {}", index));
  const support::Uuid uuid = data->collection_uuids[index];
  auto entry = data->collection_at(index);
  if (!entry) return std::unexpected(std::move(entry).error());
  // The entry shares ownership of the record, so references taken from it stay valid as long as
  // the caller keeps the pair.
  return std::pair{uuid, std::move(*entry)};
}

// Saves the whole copy over the collection at `index`, and tells the other screens.
Result<void> save_at(std::size_t index, data::LocalCollection copy) {
  support::Uuid uuid;
  {
    // The UUID is copied out in its own block, so the first data handle is released before the
    // save asks for another.
    auto data = data::get_data();
    if (index >= data->collection_uuids.size())
      return support::fail(fmt::format("no favourites collection at {}", index));
    uuid = data->collection_uuids[index];
  }
  auto saved = data::get_data()->save_collection(uuid, std::move(copy));
  if (!saved) return saved;
  // Reached only after a successful save, so a failed one announces nothing.
  data::announce(data::Change::Collections);
  return {};
}

// Appends a new collection to the list, which is why it needs the mutable data where save_at does
// not. Callers run load_folders afterwards to get its card.
Result<void> create(data::LocalCollection c) {
  auto made = data::get_data_mut()->create_collection(std::move(c));
  if (!made) return std::unexpected(std::move(made).error());
  data::announce(data::Change::Collections);
  (void)data::save_data();
  return {};
}

data::LocalCollection new_record(std::string name) {
  data::LocalCollection c;
  c.name = std::move(name);
  return c;
}

// Reduces chart references to their paths, keeping the order, so that two lists can be compared
// with ==.
std::vector<std::string> chart_paths(const std::vector<data::ChartRef>& refs) {
  std::vector<std::string> out;
  out.reserve(refs.size());
  for (const auto& r : refs) out.push_back(r.path);
  return out;
}

// Polls a task without waiting. The outer optional says whether there is an answer yet, the inner
// Result whether it succeeded, hence the double dereferences in poll_tasks. The slot is emptied
// only once the answer has come, and that is what lets busy() turn false.
template <class T>
std::optional<Result<T>> take(std::optional<engine::Task<Result<T>>>& slot) {
  if (!slot) return std::nullopt;
  auto result = slot->take();
  if (result) slot.reset();
  return result;
}

// A menu's one-shot choice: the chosen key, the mark cleared.
std::optional<std::string> take_choice(popup::Popup& popup, const std::vector<std::string>& options) {
  if (!popup.changed) return std::nullopt;
  // The mark is cleared before the range check, so a selection outside the list is dropped once
  // instead of being looked at again each frame.
  popup.changed = false;
  if (popup.selected >= options.size()) return std::nullopt;
  return options[popup.selected];
}

}  // namespace

FavoritesPage::FavoritesPage(icons::SharedIcons icon_set, home::SceneMaker profile,
                             std::optional<std::size_t> initial, std::optional<PickedChart> picked)
    : selected(initial),
      picked_cover(std::move(picked)),
      icons(std::move(icon_set)),
      default_illustration(Illustration::from_texture(tarvo::page::default_illustration())),
      profile_(std::move(profile)) {
  // Runs after the members are set, because the first card uses default_illustration. A picked
  // cover is only stored here and is applied by the first update.
  load_folders();
}

Label FavoritesPage::label() { return common_tr("favorites"); }

// Rebuilds all cards from the stored collections. The first is "show all" with no index and the
// rest follow in list order, so collection i sits at folders[i + 1]; two collections give three
// cards, which is the count returned. It must run again after any change to a name, a cover or the
// list itself.
std::size_t FavoritesPage::load_folders() {
  std::vector<FolderCard> cards;
  cards.push_back(FolderCard{std::nullopt, tr("show-all"), default_illustration, {}, std::nullopt});
  std::vector<support::Uuid> uuids = data::get_data()->collection_uuids;
  for (std::size_t i = 0; i < uuids.size(); ++i) {
    auto entry = data::get_data()->collection_at(i);
    if (entry) {
      cards.push_back(
          FolderCard{i, (*entry)->name, collection_cover_illustration(**entry), {}, std::nullopt});
    } else {
      // The start-up pass keeps a collection whose file cannot be read: its card says which
      // one it is, and selecting it says why.
      QUIL_WARN(kTarget, "collection {} cannot be read: {}", uuids[i].to_text(), entry.error().one_line());
      cards.push_back(FolderCard{i, uuids[i].to_text(), Illustration{}, {}, std::move(entry).error()});
    }
  }
  // The new list is built aside and put in at the end, so references to old cards do not survive
  // this call.
  folders = std::move(cards);
  return folders.size();
}

// Finds out whether the player likes the selected collection. There is nothing to ask without a
// selection, in offline mode or for a collection that is not on the service.
void FavoritesPage::refresh_like_status() {
  if (!selected || offline_mode()) return;
  auto entry = load(*selected);
  if (!entry || !entry->second->id) return;
  const std::int32_t id = *entry->second->id;
  // A cache hit writes the answer straight into the member, so no request is started.
  if (like_cache_get(id, liked)) return;
  like_status_task.emplace(like_status_job(id));
}

void FavoritesPage::sync_to_cloud() {
  if (!selected) return;
  auto task = replace_cloud_collection(*selected, false);
  // Assigned only when a task was made; a refusal has already been reported by
  // replace_cloud_collection.
  if (task) sync_to_task = std::move(task);
}

// While one of these runs, touch() swallows all touches. That keeps the selection from being moved
// by a tap before poll_tasks writes the answer into the selected collection. The like status query
// is left out on purpose of use: it runs in the background and must not block the page.
bool FavoritesPage::busy() const {
  return upload_task || cloud_delete_task || visibility_task || sync_from_task || sync_to_task ||
         import_task || batch_import_task || cover_task || like_task;
}

support::Result<void> FavoritesPage::enter(SharedState&) {
  // The cards are rebuilt only if a change to the collections was noted since the last look.
  if (collections_seen.take()) load_folders();
  refresh_like_status();
  return {};
}

// Hands the result over once. An empty any means the library's filter stays unmentioned, whereas a
// ShowCollection without an index is a real answer that stands for all charts.
std::any FavoritesPage::take_result() {
  std::optional<library::ShowCollection> out = std::exchange(library_collection, std::nullopt);
  if (!out) return {};
  return *out;
}

NextPage FavoritesPage::next_page() {
  if (!next) return next_page::None{};
  NextPage out = std::move(*next);
  // Moving out of an optional leaves it engaged, so it has to be reset or the page change would be
  // repeated.
  next.reset();
  return out;
}

play::scene::NextScene FavoritesPage::next_scene(SharedState& state) { return scene_slot.take(state); }

// Prepares a menu and raises its request flag; the popup is not opened here. The labels are made
// before the keys are moved away, and both lists share one order, which take_choice depends on.
void FavoritesPage::open_menu(popup::Popup& popup, std::vector<std::string>& options, bool& requested,
                              std::vector<std::string> keys) {
  popup.selected = popup::kNoSelection;
  popup.set_options(localize_options(keys));
  options = std::move(keys);
  requested = true;
}

// ---- Touches ------------------------------------------------------------------------

support::Result<bool> FavoritesPage::touch(const framework::Touch& touch, SharedState& state) {
  if (busy()) return true;
  // info_time encodes the panel's state: infinity is closed, a positive value is the time it was
  // opened, and a negative one is minus the time closing began. Opened at 10, the panel takes
  // touches once rt passes 10 + kInfoPanelTime; during either animation touches are not handled.
  if (std::isinf(info_time)) return touch_closed(touch, state);
  if (info_time > 0 && state.rt > info_time + kInfoPanelTime) return touch_open(touch, state);
  return false;
}

support::Result<bool> FavoritesPage::touch_closed(const framework::Touch& touch, SharedState& state) {
  const float t = state.t;
  // An open menu gets every touch, including those outside it, so nothing below reacts while it is
  // shown.
  for (popup::Popup* popup : {&edit_popup, &more_popup, &cloud_popup}) {
    if (!popup->shown) continue;
    popup->touch(touch, t);
    return true;
  }
  if (create_btn.touch(touch, t)) {
    ui::request_input(kCreateInput, {});
    return true;
  }
  if (import_btn.touch(touch, t)) {
    ui::request_input(kImportInput, {});
    return true;
  }
  if (folder_scroll.touch(touch, state.rt)) return true;
  if (selected) {
    // If the collection cannot be read its buttons are skipped, but the cards below still work, so
    // the player can select another.
    if (auto entry = load(*selected)) {
      const data::LocalCollection& c = *entry->second;
      const bool mine = is_mine(c);
      // Unlike the other menus this one needs ownership; a tap on the button for a collection of
      // another player goes on to the checks below.
      if (edit_btn.touch(touch) && mine) {
        open_menu(edit_popup, edit_options, edit_menu_requested, edit_menu_options());
        return true;
      }
      if (more_btn.touch(touch)) {
        open_menu(more_popup, more_options, more_menu_requested, more_menu_options(c, mine));
        return true;
      }
      if (cloud_btn.touch(touch)) {
        open_menu(cloud_popup, cloud_options, cloud_menu_requested, cloud_menu_options(c, mine));
        return true;
      }
      if (info_btn.touch(touch)) {
        ui::play_button_sound();
        info_time = state.rt;
        if (c.owner) client::user_cache().request(*c.owner);
        return true;
      }
      // The like button waits for the status query, because like_job sends the opposite of the
      // current mark and that mark may still change.
      if (c.id && !like_status_task && like_btn.touch(touch)) {
        ui::play_button_sound();
        like_task.emplace(like_job(entry->second, liked));
        return true;
      }
    }
  }
  for (FolderCard& card : folders) {
    if (!card.button.touch(touch)) continue;
    ui::play_button_sound();
    // The first tap on a card selects it, a second one leaves the page and shows it in the
    // library. Two empty optionals are equal, so "show all" works the same way when nothing is
    // selected.
    if (card.index == selected) {
      library_collection = library::ShowCollection{card.index};
      next = NextPage(next_page::Pop{});
    } else {
      selected = card.index;
      // load_folders kept the reason with the card, so it can be shown now without reading the
      // file again.
      if (card.load_error) show_error(*card.load_error);
      refresh_like_status();
    }
    return true;
  }
  return false;
}

support::Result<bool> FavoritesPage::touch_open(const framework::Touch& touch, SharedState& state) {
  const float t = state.t;
  // A new touch in the strip left of the panel closes it. At rt 12 info_time becomes -12, and
  // update() turns that into infinity when the animation is over.
  if (touch.phase == framework::TouchPhase::Started && touch.position.x < 0.25f) {
    info_time = -state.rt;
    return true;
  }
  if (info_scroll.touch(touch, state.rt)) return true;
  if (!selected) return false;
  auto entry = load(*selected);
  if (!entry) return false;
  const data::LocalCollection& c = *entry->second;
  // The page on the web exists only for a collection with a service id.
  if (c.id && open_web_btn.touch(touch, state.rt)) {
    auto opened = engine::open_url(
        fmt::format("{}/collection/{}", client::service_config()->web_base_url, *c.id), *opener);
    if (!opened) return std::unexpected(std::move(opened).error());
    return true;
  }
  if (c.owner && owner_btn.touch(touch)) {
    ui::play_button_sound();
    // The scene maker can be empty; the tap is then logged and still counts as handled.
    if (!profile_) {
      QUIL_WARN(kTarget, "no profile scene can be opened for user {}", *c.owner);
      return true;
    }
    auto scene = profile_(*c.owner, state);
    if (!scene) return std::unexpected(std::move(scene).error());
    scene_slot.set_next_scene(t, std::move(scene).value());
    return true;
  }
  return false;
}

// ---- Per-frame update ---------------------------------------------------------------

support::Result<void> FavoritesPage::update(SharedState& state) {
  // The order of a frame is: animations, a cover brought back from the library, typed input, menu
  // choices and confirmations, and finally the answers of tasks.
  const float t = state.t, rt = state.rt;
  edit_popup.update(t);
  more_popup.update(t);
  cloud_popup.update(t);
  folder_scroll.update(rt);
  info_scroll.update(rt);
  for (FolderCard& card : folders)
    if (!card.load_error) card.illustration.settle(t);

  // The pick is taken out before it is applied, so a failure is not tried again in the next frame.
  if (auto picked = std::exchange(picked_cover, std::nullopt)) {
    if (selected) {
      auto applied = apply_cover(*picked);
      if (!applied) return applied;
    } else {
      // The library's filter was cleared while the chart was being picked: there is no
      // collection to give it to.
      charts_view::pick_mode = false;
      QUIL_WARN(kTarget, "a picked cover arrived with no collection selected; dropped");
    }
  }

  if (auto answer = ui::take_input()) {
    auto handled = handle_input(std::move(answer->first), std::move(answer->second));
    if (!handled) return handled;
  }

  if (selected) {
    // The index goes in by value, since a deletion inside changes the selection.
    auto handled = handle_selected(*selected);
    if (!handled) return handled;
  }

  // Ends the closing animation. With info_time at -12 the second test holds once rt is greater
  // than 12 + kInfoPanelTime.
  if (info_time < 0 && info_time > kInfoPanelTime - rt) info_time = std::numeric_limits<float>::infinity();

  return poll_tasks();
}

// Handles the answer to a text request by its id. Mistakes in the typed text are shown as a toast
// and return success, so the frame goes on; an error is returned only when reading or saving a
// collection fails.
support::Result<void> FavoritesPage::handle_input(std::string id, std::string text) {
  const std::string trimmed(support::trim_white_space(text));
  if (id == kCreateInput) {
    if (trimmed.empty()) {
      error_toast("name-empty");
      return {};
    }
    auto made = create(new_record(trimmed));
    if (!made) return made;
    ok_toast("created");
    load_folders();
    return {};
  }
  if (id == kImportInput) {
    auto code = read_import_text(trimmed, client::service_config()->web_base_url);
    if (!code) {
      error_toast("invalid-import");
      return {};
    }
    // Refuses a second import of the same service collection. Local collections have no id and so
    // never equal the code, and those that cannot be read are passed over.
    bool held = false;
    const std::size_t n = data::get_data()->collection_uuids.size();
    for (std::size_t i = 0; i < n && !held; ++i)
      if (auto entry = data::get_data()->collection_at(i)) held = (*entry)->id == *code;
    if (held) {
      error_toast("already-imported");
      return {};
    }
    // Only the fetch starts here; poll_tasks creates the collection when the answer arrives.
    import_task = library::fetch_collection(*code);
    return {};
  }
  if (id == kRenameInput || id == kDescriptionInput) {
    const bool rename = id == kRenameInput;
    // A name must not be empty, but an empty description is allowed and clears the old one.
    if (rename && trimmed.empty()) {
      error_toast("name-empty");
      return {};
    }
    if (!selected) return {};
    auto entry = load(*selected);
    if (!entry) return std::unexpected(std::move(entry).error());
    // Stored records are shared and read-only, so an edit is made on a copy that then replaces the
    // whole record.
    data::LocalCollection copy = *entry->second;
    (rename ? copy.name : copy.description) = trimmed;
    auto saved = save_at(*selected, copy);
    if (!saved) return saved;
    (void)data::save_data();
    ok_toast("updated");
    load_folders();
    // Must come after the save, because the sync reads the stored collection and not this copy.
    auto_sync(copy);
    return {};
  }
  if (id == kBatchImportInput) {
    if (!selected) return {};
    auto entry = load(*selected);
    if (!entry) return std::unexpected(std::move(entry).error());
    // Skipping local charts means this call always returns a value, so it is dereferenced without
    // a check.
    auto held_ids = collect_online_chart_ids(*entry->second, true);
    const std::set<std::int32_t> held(held_ids->begin(), held_ids->end());
    // The raw text will do, since the parser trims each piece.
    auto typed = parse_chart_ids(text);
    if (!typed) {
      error_toast("invalid-import");
      return {};
    }
    // An id typed twice would put the chart in the collection twice: the first stays.
    std::set<std::int32_t> seen;
    std::vector<std::int32_t> ids;
    // With chart 5 already held, typing "5 7 7 9" requests 7 and 9.
    for (std::int32_t id_ : *typed)
      if (!held.contains(id_) && seen.insert(id_).second) ids.push_back(id_);
    if (ids.empty()) return {};
    batch_import_task.emplace(chart_multi_get_job(std::move(ids)));
    return {};
  }
  // Another page's request.
  return {};
}

// Acts on what the menus and dialogs left behind since the last frame. Most branches return, so
// usually one action runs per frame; a flag not reached stays set and is seen in a later one.
support::Result<void> FavoritesPage::handle_selected(std::size_t index) {
  auto entry = load(index);
  // Nothing is reported here, as this runs every frame and would repeat the same error.
  if (!entry) return {};
  const data::LocalCollection& c = *entry->second;
  if (auto key = take_choice(edit_popup, edit_options)) return handle_menu_choice(index, *key);
  if (auto key = take_choice(more_popup, more_options)) return handle_menu_choice(index, *key);
  // The flag is shared with the dialog, which outlives the call that opened it. The exchange reads
  // and clears it in one step, so one confirmation deletes one collection.
  if (delete_confirmed->exchange(false)) {
    auto removed = data::get_data_mut()->remove_collection(index);
    if (!removed) return std::unexpected(std::move(removed).error());
    data::announce(data::Change::Collections);
    (void)data::save_data();
    ok_toast("deleted");
    const std::size_t n = data::get_data()->collection_uuids.size();
    // The selection stays at the same place, or moves to the last one if the end was removed:
    // deleting index 2 of three leaves n = 2 and selects min(2, 1) = 1. With none left it is
    // cleared.
    selected = n ? std::optional<std::size_t>(std::min(index, n - 1)) : std::nullopt;
    // The library filters by index as well, so it is told the new one after the list has shifted.
    library_collection = library::ShowCollection{selected};
    load_folders();
    return {};
  }
  if (cloud_delete_confirmed->exchange(false)) {
    // Deletes just the copy on the service. The local collection stays, and loses its id when the
    // answer arrives.
    if (c.id) cloud_delete_task.emplace(collection_delete_job(*c.id));
    return {};
  }
  if (auto key = take_choice(cloud_popup, cloud_options)) return handle_menu_choice(index, *key);
  if (sync_from_confirmed->exchange(false) && pending_remote) {
    client::Collection remote = std::move(*pending_remote);
    pending_remote.reset();
    // The dialog may be answered after the selection has changed; a copy fetched for another
    // collection is then dropped.
    if (c.id != remote.id) return {};
    auto saved = save_at(index, client::local_collection_from_remote(c, remote));
    if (!saved) return saved;
    ok_toast("synced");
    load_folders();
    return {};
  }
  if (sync_anyway_confirmed->exchange(false)) {
    // The player agreed to overwrite the newer copy, so this write is forced and carries no time
    // to compare.
    auto task = replace_cloud_collection(index, true);
    if (task) sync_to_task = std::move(task);
  }
  return {};
}

// Carries out one menu key, as listed by the *_menu_options functions. Some keys finish here,
// while others only start a task, a text request or a dialog whose outcome is handled in a later
// frame.
support::Result<void> FavoritesPage::handle_menu_choice(std::size_t index, const std::string& key) {
  auto entry = load(index);
  if (!entry) return std::unexpected(std::move(entry).error());
  const data::LocalCollection& c = *entry->second;
  if (key == "rename") {
    ui::request_input(kRenameInput, {.text = c.name});
  } else if (key == "set-description") {
    ui::request_input(kDescriptionInput, {.text = c.description});
  } else if (key == "set-cover") {
    if (c.charts.empty()) {
      error_toast("no-charts");
      return {};
    }
    // The cover is picked in the library: the page closes, the library shows this collection in
    // pick mode, and the chosen chart comes back through the constructor's picked argument to
    // apply_cover.
    library_collection = library::ShowCollection{index};
    charts_view::pick_mode = true;
    toast("select-cover", ui::MessageKind::Info);
    next = NextPage(next_page::Pop{});
  } else if (key == "delete") {
    scene::confirm_dialog(tr("delete"), tr("delete-confirm"), delete_confirmed);
  } else if (key == "duplicate") {
    // Only these fields are carried over. Without an id the copy is purely local, so is_mine holds
    // for it even if the owner is another player, and it can be edited and uploaded anew.
    data::LocalCollection copy;
    copy.name = c.name;
    copy.description = c.description;
    copy.cover = c.cover;
    copy.owner = c.owner;
    copy.charts = c.charts;
    auto made = create(std::move(copy));
    if (!made) return made;
    load_folders();
  } else if (key == "batch-import") {
    ui::request_input(kBatchImportInput, {});
  } else if (key == "set-as-default") {
    // The chosen collection is marked first and the others cleared after it, so a failed
    // save can leave two defaults for a while but never none.
    data::LocalCollection chosen = c;
    chosen.is_default = true;
    auto saved = save_at(index, std::move(chosen));
    if (!saved) return saved;
    const std::size_t n = data::get_data()->collection_uuids.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (i == index) continue;
      auto other = load(i);
      if (!other) return std::unexpected(std::move(other).error());
      // Collections that are not marked are left alone, which avoids needless saves.
      if (!other->second->is_default) continue;
      data::LocalCollection cleared = *other->second;
      cleared.is_default = false;
      auto done = save_at(i, std::move(cleared));
      if (!done) return done;
    }
    load_folders();
  } else if (key == "make-public" || key == "make-private") {
    if (c.id) visibility_task.emplace(visibility_job(*c.id, !c.is_public));
  } else if (key == "upload-to-cloud") {
    // A chart without a service id stops the upload; the dialog has already named it.
    auto ids = collect_online_chart_ids(c, false);
    if (!ids) return {};
    upload_task.emplace(
        collection_create_job(data::CollectionCreateBody{c.name, c.description, *ids, false}));
  } else if (key == "sync-to-cloud") {
    sync_to_cloud();
  } else if (key == "sync-from-cloud") {
    // The fetched copy is not saved directly: poll_tasks first compares it with the local one.
    if (c.id) sync_from_task = library::fetch_collection(*c.id);
  } else if (key == "delete-from-cloud") {
    scene::confirm_dialog(tr("delete-from-cloud"), tr("delete-from-cloud-confirm"), cloud_delete_confirmed);
  }
  return {};
}

// Pushes a local edit on to the service if the collection lives there and the game is online. The
// argument only decides whether to sync; what is sent is the saved record.
void FavoritesPage::auto_sync(const data::LocalCollection& collection) {
  if (collection.id && !offline_mode()) sync_to_cloud();
}

// Needs a selection, which update() checks first. A picked number is a service chart and goes
// through cover_job; a picked string is the path of a local chart.
support::Result<void> FavoritesPage::apply_cover(const PickedChart& picked) {
  const std::size_t index = *selected;
  auto entry = load(index);
  if (!entry) return std::unexpected(std::move(entry).error());
  const data::LocalCollection& c = *entry->second;
  if (const auto* chart = std::get_if<std::int32_t>(&picked)) {
    cover_task.emplace(cover_job(c.id, *chart));
    return {};
  }
  const std::string& path = std::get<std::string>(picked);
  // A collection on the service can only have a cover the service knows, so a local chart is
  // refused with a dialog.
  if (c.id) {
    l10n::L10nArgs args;
    args.set("charts", local_chart_names({path}));
    ui::Dialog::simple(common_tr("favorites-online-only", args)).show();
    return {};
  }
  // Both the collection and the chart are local, so the cover is saved at once without a request.
  data::LocalCollection copy = c;
  copy.cover = data::CoverChart{path};
  auto saved = save_at(index, std::move(copy));
  if (!saved) return saved;
  ok_toast("updated");
  load_folders();
  return {};
}

// Saves a service copy over the selected collection.
support::Result<void> FavoritesPage::save_selected(data::LocalCollection copy) {
  if (!selected) return {};
  return save_at(*selected, std::move(copy));
}

// Looks at each task slot once and applies the answers that have come. A failed request is shown
// to the player and polling goes on; failing to read or save the local collection ends the call
// with an error, and later slots are then looked at in the next frame.
support::Result<void> FavoritesPage::poll_tasks() {
  // The selected collection as it is now, for the answers that change it.
  auto current = [&]() -> Result<data::LocalCollection> {
    if (!selected) return support::fail("no favourites collection is selected");
    auto entry = load(*selected);
    if (!entry) return std::unexpected(std::move(entry).error());
    return *entry->second;
  };

  if (auto result = take(upload_task)) {
    if (!*result) {
      show_error(result->error());
    } else {
      auto c = current();
      if (!c) return std::unexpected(std::move(c).error());
      // The local record has no id before its first upload, so it takes the service's here, before
      // the two are merged.
      c->id = (*result)->id;
      auto saved = save_selected(client::local_collection_from_remote(*c, **result));
      if (!saved) return saved;
      ok_toast("uploaded");
      load_folders();
    }
  }
  if (auto result = take(cloud_delete_task)) {
    if (!*result) {
      show_error(result->error());
    } else {
      auto c = current();
      if (!c) return std::unexpected(std::move(c).error());
      // Without its id the collection is local again: it keeps its charts, and the cloud menu
      // offers the upload once more.
      c->id.reset();
      auto saved = save_selected(std::move(*c));
      if (!saved) return saved;
      ok_toast("deleted");
    }
  }
  if (auto result = take(visibility_task)) {
    if (!*result) {
      show_error(result->error());
    } else {
      auto c = current();
      if (!c) return std::unexpected(std::move(c).error());
      // Merges the answer only into the collection it belongs to. The toast appears either way,
      // since the change on the service did succeed.
      if (c->id == (*result)->id) {
        auto saved = save_selected(client::local_collection_from_remote(*c, **result));
        if (!saved) return saved;
      }
      ok_toast("updated");
      load_folders();
    }
  }
  if (auto result = take(sync_to_task)) {
    if (!*result) {
      show_error(result->error());
    } else if (std::holds_alternative<library::CollectionOutdated>(**result)) {
      // The service holds a newer copy. Nothing is overwritten unless the player confirms, which
      // makes handle_selected send the forced write.
      scene::confirm_dialog(tr("sync-to-cloud"), tr("sync-outdated"), sync_anyway_confirmed);
    } else {
      const auto& remote = std::get<client::Collection>(**result);
      auto c = current();
      if (!c) return std::unexpected(std::move(c).error());
      if (c->id == remote.id) {
        auto saved = save_selected(client::local_collection_from_remote(*c, remote));
        if (!saved) return saved;
      }
      ok_toast("synced");
      load_folders();
    }
  }
  if (auto result = take(sync_from_task)) {
    if (!*result) {
      show_error(result->error());
    } else {
      client::Collection remote = std::move(**result);
      auto c = current();
      if (!c) return std::unexpected(std::move(c).error());
      // A collection with no recorded service time never counts as up to date.
      const bool same_time = c->remote_updated && *c->remote_updated == support::UtcTime(remote.updated);
      // The comparison respects order, so the same charts in another sequence count as a
      // difference.
      const bool same_charts =
          chart_paths(c->charts) == chart_paths(library::chart_refs_from_charts(remote.charts));
      if (same_time && same_charts) {
        ok_toast("already-up-to-date");
      } else {
        // Also with equal times: a local list that differs holds changes the service never
        // got, which the player must agree to lose.
        pending_remote = std::move(remote);
        // The copy waits in pending_remote until the dialog is answered, and handle_selected saves
        // it after checking the id again.
        scene::confirm_dialog(tr("sync-from-cloud"), tr("sync-confirm"), sync_from_confirmed);
      }
    }
  }
  if (auto result = take(import_task)) {
    if (!*result) {
      show_error(result->error());
    } else {
      // An import has no local record to merge with, so an empty one holding just the id takes its
      // place.
      data::LocalCollection fresh;
      fresh.id = (*result)->id;
      auto made = create(client::local_collection_from_remote(fresh, **result));
      if (!made) return made;
      ok_toast("imported");
      load_folders();
    }
  }
  if (auto result = take(batch_import_task)) {
    if (!*result) {
      show_error(result->error());
    } else {
      auto c = current();
      if (!c) return std::unexpected(std::move(c).error());
      // Charts are added at the end in the order of the answer. handle_input has already removed
      // ids that were held or typed twice.
      for (const client::Chart& chart : **result) c->charts.push_back(library::chart_ref_from_chart(chart));
      // Kept because the record is moved into the save, while auto_sync still needs to see its id.
      const data::LocalCollection copy = *c;
      auto saved = save_selected(std::move(*c));
      if (!saved) return saved;
      ok_toast("imported");
      auto_sync(copy);
    }
  }
  if (auto result = take(cover_task)) {
    if (!*result) {
      show_error(result->error());
    } else {
      auto c = current();
      if (!c) return std::unexpected(std::move(c).error());
      // An address means the collection is local and only its cover changes. Otherwise the service
      // has already changed its own copy, which is merged in if the ids agree.
      if (const auto* url = std::get_if<std::string>(&**result)) {
        c->cover = data::CoverUrl{*url};
      } else {
        const auto& remote = std::get<client::Collection>(**result);
        if (c->id == remote.id) *c = client::local_collection_from_remote(*c, remote);
      }
      auto saved = save_selected(std::move(*c));
      if (!saved) return saved;
      ok_toast("updated");
      load_folders();
    }
  }
  if (auto result = take(like_status_task)) {
    if (!*result) {
      show_error(result->error());
    } else {
      liked = **result;
      // The answer is also cached, so coming back to this collection soon needs no new request.
      if (selected)
        if (auto entry = load(*selected); entry && entry->second->id)
          like_cache_put(*entry->second->id, liked);
    }
  }
  if (auto result = take(like_task)) {
    if (!*result) {
      show_error(result->error());
    } else {
      // The answer carries no state, so the mark is flipped only once the request has succeeded;
      // after a failure it stays as it was. The cache is updated with it, or the next look would
      // bring the old value back.
      liked = !liked;
      if (selected)
        if (auto entry = load(*selected); entry && entry->second->id)
          like_cache_put(*entry->second->id, liked);
    }
  }
  return {};
}

}  // namespace tarvo::page::favorites
