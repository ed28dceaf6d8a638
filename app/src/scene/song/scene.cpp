// The song scene's record and lifecycle: construction, enter, pause and resume, the values
// scenes above it hand back, and the scene changes it hands out.

#include "app/scene/song/scene.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

#include "service/client/cache.h"
#include "service/data/data.h"
#include "service/paths.h"
#include "app/scene/chapter.h"
#include "app/charts/import.h"
#include "app/scene/song/jobs.h"
#include "app/scene/song/l10n.h"
#include "app/scene/song/preview.h"
#include "app/scene/song/staff.h"
#include "chart/info.h"
#include "engine/atomic_file.h"
#include "engine/fs.h"
#include "log/log.h"
#include "platform/fd.h"
#include "play/scene/ending.h"
#include "support/utf8.h"
#include "ui/message.h"

namespace tarvo::scene {

namespace {

constexpr std::string_view kTarget = "tarvo::scene::song";

// Guards g_tools. The getter returns a copy of the shared pointer, so a scene keeps its tools
// alive even if others are set later.
std::mutex g_tools_mutex;
std::shared_ptr<SongSceneTools> g_tools;

bool is_builtin(const std::optional<std::string>& path) { return path && path->starts_with(':'); }

// Names the system keeps for devices, alone or before a dot.
bool reserved_device_name(std::string_view name) {
  // With no dot, find returns npos and the stem is the whole name. "COM1.txt" gives "com1" and is
  // reserved.
  const std::string_view stem = name.substr(0, name.find('.'));
  std::string lower(stem);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "con" || lower == "prn" || lower == "aux" || lower == "nul") return true;
  // Exactly four characters: "com1" and "lpt9" match, "com10" does not.
  return lower.size() == 4 && (lower.starts_with("com") || lower.starts_with("lpt")) &&
         std::isdigit(static_cast<unsigned char>(lower[3]));
}

// The online picture of a chart, loaded once the scene first draws it.
asio::awaitable<page::IllustrationResult> online_images(std::int32_t id) {
  auto image = co_await load_online_illustration(id);
  if (!image) co_return std::unexpected(std::move(image).error());
  co_return page::IllustrationImages{std::move(*image), std::nullopt, std::nullopt};
}

}  // namespace

void set_song_scene_tools(std::shared_ptr<SongSceneTools> tools) {
  std::lock_guard lock(g_tools_mutex);
  g_tools = std::move(tools);
}

std::shared_ptr<SongSceneTools> song_scene_tools() {
  std::lock_guard lock(g_tools_mutex);
  return g_tools;
}

// Makes a file name from a chart's title: drops characters that file systems refuse, clears names
// that cannot stand, shortens the rest and adds ".zip". A title with nothing usable gives just
// ".zip".
std::string export_file_name(std::string_view chart_name) {
  const std::string text = support::utf8_lossy(chart_name);
  std::string name;
  for (std::size_t i = 0; i < text.size();) {
    const auto scalar = support::decode_utf8_at(text, i);
    // The fallback length of 1 keeps the loop moving even if nothing can be decoded at this place.
    const std::size_t len = scalar ? scalar->length : 1;
    const char32_t c = scalar ? scalar->value : 0xFFFD;
    // Besides the listed signs this drops the control characters, 0x00 to 0x1F and 0x80 to 0x9F.
    const bool banned = std::u32string_view(U"/?<>\\:*|\"").find(c) != std::u32string_view::npos ||
                        c <= 0x1F || (c >= 0x80 && c <= 0x9F);
    if (!banned) name.append(text, i, len);
    i += len;
  }
  if (!name.empty() && name.find_first_not_of('.') == std::string::npos) name.clear();
  if (reserved_device_name(name)) name.clear();
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  // 251 bytes and ".zip" fill the 255 bytes a file name may have.
  constexpr std::size_t kMaxStem = 251;
  if (name.size() > kMaxStem) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to where one
    // begins. With a three-byte character at 250 to 252, the cut goes from 251 to 250 and the
    // whole character is left out.
    std::size_t cut = kMaxStem;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  return name + ".zip";
}

// No record, or one with a negative score, gets the lowest badge; the check also keeps the cast to
// unsigned from turning a negative score into a huge one.
play::scene::Rank record_badge(const std::optional<data::SimpleRecord>& record) {
  if (!record || record->score < 0) return play::scene::Rank::F;
  return play::scene::rank_of(static_cast<std::uint32_t>(record->score), record->full_combo);
}

// Only paths below "download/" can carry an id; built-in charts and folders elsewhere give none.
std::optional<std::int32_t> id_from_local_path(const std::optional<std::string>& local_path) {
  constexpr std::string_view kPrefix = "download/";
  if (!local_path || local_path->size() < kPrefix.size() || !local_path->starts_with(kPrefix))
    return std::nullopt;
  return client::online_chart_id(*local_path);
}

// Tells whether `local_path` names a chart folder that may be changed on disk. It must be neither
// empty nor built-in, stay inside the charts folder when joined to it, and be listed in the data.
// Any failure along the way answers no.
bool acts_on_local_chart(const std::optional<std::string>& local_path) {
  if (!local_path || local_path->empty() || local_path->starts_with(':')) return false;
  auto charts = charts_dir();
  if (!charts) return false;
  auto joined = engine::fs::join_inside(*charts, *local_path);
  if (!joined) return false;
  // The path must name a folder below the charts folder, never the folder itself.
  std::error_code ec;
  if (std::filesystem::equivalent(*joined, *charts, ec)) return false;
  auto data = data::get_data();
  return std::ranges::any_of(data->charts,
                             [&](const data::LocalChart& chart) { return chart.local_path == *local_path; });
}

// Widths are in screen units, where the whole screen is 2 wide. render_side_panel uses them for
// the slide and the background.
float panel_width(SongPanel panel) {
  switch (panel) {
    case SongPanel::Edit:
      return 0.9f;
    case SongPanel::Leaderboard:
      return 0.94f;
    case SongPanel::Info:
      return 0.75f;
    case SongPanel::Mods:
      return 0.8f;
  }
  return 0.9f;
}

// ---- Construction ------------------------------------------------------------------------

SongScene::SongScene(charts_view::ChartEntry entry, std::optional<std::string> path,
                     icons::SharedIcons icon_set, std::array<engine::SharedTexture, 8> ranks,
                     engine::config::Mods mod_bits, std::shared_ptr<SongSceneTools> tool_set)
    : info(std::move(entry.info)),
      local_path(std::move(path)),
      entry_kind(entry.source),
      mods(mod_bits),
      icons(std::move(icon_set)),
      rank_icons(std::move(ranks)),
      tools(std::move(tool_set)) {
  // A missing folder is absent, never an empty text (an empty one names the charts folder).
  if (local_path && local_path->empty()) local_path.reset();
  // An id found in the folder's path replaces the one that came with the entry's info.
  if (auto id = id_from_local_path(local_path)) info.id = *id;

  // Three sources for the picture: a folder on disk loads its own, an online chart shows the
  // entry's textures while a task fetches the full one, and anything else takes over the entry's
  // illustration as it is.
  if (entry.local_path && !entry.local_path->empty() && !entry.local_path->starts_with(':')) {
    illustration = page::Illustration::load(*entry.local_path, entry.illustration.texture, true);
  } else if (info.id) {
    illustration = page::Illustration::from_texture(entry.illustration.texture);
    illustration.full_texture = entry.illustration.full_texture;
    const std::int32_t id = *info.id;
    illustration.task = std::make_shared<page::Illustration::LoadTask>([id]() { return online_images(id); });
  } else {
    illustration = std::move(entry.illustration);
  }

  bool offline = false;
  bool logged_in = false;
  {
    auto data = data::get_data();
    offline = data->config.offline_mode;
    logged_in = data->me.has_value();
    // The record stored with the chart comes first; local_records is asked only when the chart has
    // none. The block ends before the tasks start, so the data object is not held while they are
    // set up.
    if (local_path) {
      const auto chart = std::ranges::find(data->charts, *local_path, &data::LocalChart::local_path);
      if (chart != data->charts.end() && chart->record) record = chart->record;
      if (!record && !data->local_records.empty()) {
        const auto it = data->local_records.find(*local_path);
        if (it != data->local_records.end() && it->second) record = it->second;
      }
    }
  }

  // Chart record and rating need the service, so they are skipped offline. The player's best
  // record depends on being logged in instead.
  if (!offline && info.id) start_chart_task();
  start_preview(local_path, info.id);
  if (logged_in && info.id) start_best_task();
  if (!offline && info.id) {
    const std::int32_t id = *info.id;
    rating_task.emplace([id]() { return fetch_my_rating(id); });
  }

  // Without tools both dialogs stay null, which is why they are checked before each use.
  if (tools) {
    tags_dialog = tools->make_tags_dialog();
    rate_dialog = tools->make_rate_dialog(icons ? icons->star : engine::SharedTexture());
  }
}

SongScene::~SongScene() = default;

void SongScene::start_preview(std::optional<std::string> path, std::optional<std::int32_t> id) {
  if (!path && !id) {
    preview_task.reset();
    return;
  }
  // The task owns copies of path and id, so it does not depend on the scene, whose local_path may
  // be reset while it runs.
  preview_task.emplace([path = std::move(path), id]() { return load_preview_clip(path, id); });
}

void SongScene::start_chart_task() {
  // info.id must be set: the callers check it first, here and in start_best_task.
  const std::int32_t id = *info.id;
  chart_task.emplace([id]() { return fetch_chart_record(id); });
}

void SongScene::start_best_task() {
  const std::int32_t id = *info.id;
  best_task.emplace([id]() { return client::best_record(id); });
}

// Logs each missing tool once per scene, so repeated touches do not fill the log.
void SongScene::warn_missing_tools(std::string_view what) {
  if (warned_.contains(what)) return;
  warned_.emplace(what);
  QUIL_WARN(kTarget, "\"{}\" is not available yet; nothing happens", what);
}

// ---- Lifecycle ---------------------------------------------------------------------------

support::Result<void> SongScene::enter(engine::TimeManager& clock,
                                       std::optional<framework::RenderTarget> target) {
  target_ = target;
  // The first enter starts the clock at -0.3, or at 0 with reduced motion, and loads the
  // leaderboard. Later ones happen on return from a scene above, where the local chart may have
  // been deleted.
  if (first_enter) {
    first_enter = false;
    clock.seek_to(ui::REDUCED_MOTION ? 0.0 : -0.3);
    load_ldb();
  } else if (local_path && !is_builtin(local_path)) {
    bool still_there = false;
    bool offline = false;
    bool logged_in = false;
    {
      auto data = data::get_data();
      still_there = std::ranges::any_of(
          data->charts, [&](const data::LocalChart& chart) { return chart.local_path == *local_path; });
      offline = data->config.offline_mode;
      logged_in = data->me.has_value();
    }
    if (!still_there) {
      // The chart was deleted meanwhile: the scene shows the service's chart from now on.
      local_path.reset();
      // The old player belongs to the deleted folder. It is dropped before the result of pause()
      // is looked at, so it is gone even when that failed.
      if (preview) {
        auto paused = preview->pause();
        preview.reset();
        if (!paused) return paused;
      }
      illustration.task.reset();
      // With no id either, this only cancels the running preview task.
      start_preview(std::nullopt, info.id);
      record.reset();
      if (logged_in && info.id)
        start_best_task();
      else
        best_task.reset();
      mods = engine::config::Mods{};
      mod_switches.clear();
      editing.reset();
      // Both panels work on the local folder, so they vanish at once; infinity is the closed state
      // that render_side_panel skips.
      if (panel == SongPanel::Edit || panel == SongPanel::Mods)
        panel_time = std::numeric_limits<float>::infinity();
      update_confirmed->store(false);
      // A chart record already loaded supplies the info directly. Otherwise a request starts,
      // unless one is running, the app is offline or there is no id.
      if (chart) {
        info = chart->to_brief_info();
      } else if (!chart_task && !offline && info.id) {
        start_chart_task();
      }
    }
  }
  // The preview starts from its beginning on each enter, whereas resume() continues where pause()
  // stopped.
  if (preview) {
    TRY(preview->seek_to(0.0));
    TRY(preview->play());
  }
  // Comes last, so the menu is built from the state after a deleted chart was dropped.
  rebuild_menu();
  return {};
}

support::Result<void> SongScene::pause(engine::TimeManager& clock) {
  clock.pause();
  if (preview) return preview->pause();
  return {};
}

support::Result<void> SongScene::resume(engine::TimeManager& clock) {
  clock.resume();
  if (preview) return preview->play();
  return {};
}

// Takes what the scene above left behind. any_cast on a pointer gives null unless the type matches
// exactly, so the kinds are tried in turn and an unknown one is ignored.
support::Result<void> SongScene::on_result(engine::TimeManager& clock, std::any result) {
  const float now = static_cast<float>(clock.now());
  const float rt = static_cast<float>(clock.real_time());
  if (auto* play = std::any_cast<play::scene::PlayRecord>(&result)) {
    // Read by render(), which fades the screen in until this time.
    fade_in_end = ui::REDUCED_MOTION ? now : now + 0.3f;
    // While the player's rating is 0, about four plays in ten bring up the rating dialog.
    if (my_rating == 0 && std::bernoulli_distribution(0.4)(random)) {
      if (rate_dialog)
        rate_dialog->show(rt);
      else
        warn_missing_tools("rate");
    }
    keep_best(record, *play);
    load_ldb();
    return {};
  }
  if (auto* error = std::any_cast<support::Error>(&result)) {
    // A copy, as the context is added only for the message.
    support::Error shown = *error;
    shown.context(song::tr("load-chart-failed"));
    ui::show_error(shown);
    return {};
  }
  if (auto* offset = std::any_cast<std::optional<float>>(&result)) {
    // An empty optional means there is no offset to save.
    if (!*offset) return {};
    return save_offset(**offset);
  }
  return {};
}

// Stores a chart's offset: for a chapter's chart in a small file of its own and in the shared
// built-in info, for others in the folder's info.yml. The success message appears only after the
// writes went through.
support::Result<void> SongScene::save_offset(float offset) {
  if (!local_path || local_path->empty())
    return std::unexpected(support::Error("no local chart to keep the offset for"));
  const std::filesystem::path folder = TRY(chart_offset_path(*local_path));

  if (entry_kind == charts_view::ChartSource::Chapter) {
    // The float's bits are written with the highest byte first, whatever the machine's order: 0.5
    // is 0x3F000000 and becomes the bytes 3F 00 00 00.
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(offset);
    const char bytes[4] = {static_cast<char>(bits >> 24), static_cast<char>(bits >> 16),
                           static_cast<char>(bits >> 8), static_cast<char>(bits)};
    TRY(engine::write_file_atomic(folder, "offset", std::string_view(bytes, 4)));
    // The info in memory changes only after the file is written, so a failed write leaves it as it
    // was.
    auto builtin = builtin_chart_info().get();
    builtin.offset = offset;
    builtin_chart_info().set(std::move(builtin));
  } else {
    // The info is read again from disk and saved with the new offset. The read is capped at
    // kMaxInfoFileBytes.
    const auto text = TRY(support::with_context(
        ::platform::read_capped(folder / "info.yml", chart::kMaxInfoFileBytes), "cannot read info.yml"));
    chart::ChartInfo chart_info = TRY(chart::read_chart_info(text));
    chart_info.offset = offset;
    TRY(chart::save_chart_info(folder, chart_info));
    std::error_code ec;
    // Whether the cached picture could be removed does not matter to the result, so the error code
    // is ignored.
    if (auto cached = page::image_cache_path(*local_path)) std::filesystem::remove(*cached, ec);
  }
  ui::MessageBuilder(song::tr("edit-saved")).kind(ui::MessageKind::Ok).duration(2.0f);
  return {};
}

// Polled for a scene change. Nothing is handed out while the slide runs; a change set in `next`
// then goes before the delayed scene, which has to wait until its fade is over.
play::scene::NextScene SongScene::next_scene(engine::TimeManager& clock) {
  if (!std::isnan(transit_start)) return play::scene::next::None{};
  std::optional<play::scene::NextScene> change;
  if (next) {
    change = std::move(*next);
    // A moved-from optional still holds a value, so without the reset the same change would be
    // handed out again.
    next.reset();
  } else if (delayed_scene.scene && clock.now() >= delayed_scene.time + page::kSceneFade) {
    change.emplace(play::scene::next::Push{std::move(delayed_scene.scene)});
  }
  if (!change) return play::scene::next::None{};
  {
    // The picture has served its slide, and dropping it lets go of the texture.
    std::lock_guard lock(transit_image->mutex);
    transit_image->texture.reset();
  }
  // A preview that cannot be paused must not stop the scene change, so the result is dropped.
  // enter() starts it again on return.
  if (preview) (void)preview->pause();
  return std::move(*change);
}

// ---- The opener --------------------------------------------------------------------------

namespace {

// Keeps the shared icons and rank textures, so code that opens a chart needs only the entry, the
// path and the mods.
class Opener final : public SongSceneOpener {
 public:
  Opener(icons::SharedIcons icons, std::array<engine::SharedTexture, 8> ranks)
      : icons_(std::move(icons)), ranks_(std::move(ranks)) {}
  std::unique_ptr<play::scene::Scene> open(charts_view::ChartEntry entry, std::optional<std::string> path,
                                           engine::config::Mods mods) override {
    // Icons and ranks are copied, not moved, because the opener serves many scenes.
    return std::make_unique<SongScene>(std::move(entry), std::move(path), icons_, ranks_, mods);
  }

 private:
  icons::SharedIcons icons_;
  std::array<engine::SharedTexture, 8> ranks_;
};

}  // namespace

std::shared_ptr<SongSceneOpener> make_song_scene_opener(icons::SharedIcons icons,
                                                        std::array<engine::SharedTexture, 8> rank_icons) {
  return std::make_shared<Opener>(std::move(icons), std::move(rank_icons));
}

}  // namespace tarvo::scene
