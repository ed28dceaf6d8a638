// The start-up sequence and the routine the window layer polls.

#include <time.h>

#include <atomic>
#include <filesystem>

#include "app/app_main.h"
#include "app/censor.h"
#include "service/client/session.h"
#include "service/client/user_cache.h"
#include "app/common.h"
#include "app/crash.h"
#include "service/data/data.h"
#include "service/data/startup.h"
#include "app/login.h"
#include "app/mp/panel.h"
#include "app/page/coll.h"
#include "app/page/event.h"
#include "app/page/favorites.h"
#include "app/page/offset.h"
#include "app/page/friends.h"
#include "app/page/library/page.h"
#include "app/kit/helpers.h"
#include "app/page/home.h"
#include "app/kit/illustration.h"
#include "app/page/respack.h"
#include "app/page/library/export_target.h"
#include "app/page/message.h"
#include "app/page/settings.h"
#include "service/paths.h"
#include "app/scene/batch_import.h"
#include "app/scene/main.h"
#include "app/scene/profile.h"
#include "app/kit/slots.h"
#include "app/scene/song/tools.h"
#include "app/kit/terms.h"
#include "audio/clip.h"
#include "engine/desktop/presence.h"
#include "engine/ext/shared_texture.h"
#include "engine/fs.h"
#include "framework/audio.h"
#include "framework/context.h"
#include "framework/file.h"
#include "log/log.h"
#include "play/scene/loading.h"
#include "support/runtime.h"
#include "ui/buttons.h"
#include "ui/message.h"
#include "ui/sound.h"
#include "ui/text.h"

namespace tarvo {

namespace {

constexpr const char* kTarget = "tarvo";

std::int64_t monotonic_ms() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::atomic<std::int64_t> started_at{-1};

// The bytes of an asset, with its name in the error.
support::FrameTask<support::Result<page::SharedFont>> load_asset(std::string name) {
  auto bytes = co_await framework::load_file(name);
  if (!bytes)
    co_return std::unexpected(std::move(bytes.error()).context(fmt::format("failed to load \"{}\"", name)));
  co_return std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes));
}

support::FrameTask<support::Result<engine::SharedTexture>> load_shared_texture(std::string name) {
  auto texture = co_await framework::load_texture(name);
  if (!texture)
    co_return std::unexpected(std::move(texture.error()).context(fmt::format("failed to load \"{}\"", name)));
  co_return engine::SharedTexture::create(*texture);
}

// Loads and decodes one interface sound and puts it in its slot.
support::FrameTask<support::Result<void>> load_ui_sound(std::string name, ui::UiSound slot) {
  auto bytes = co_await load_asset(name);
  if (!bytes) co_return std::unexpected(std::move(bytes).error());
  auto clip = audio::AudioClip::create(**bytes);
  if (!clip)
    co_return std::unexpected(std::move(clip.error()).context(fmt::format("failed to decode \"{}\"", name)));
  auto sfx = ui::ui_audio().get_mut().create_sfx(std::move(*clip));
  if (!sfx) co_return std::unexpected(std::move(sfx).error());
  ui::set_ui_sound(slot, std::move(*sfx));
  co_return support::Result<void>{};
}

struct UiSoundFile {
  const char* name;
  ui::UiSound slot;
};
constexpr std::array<UiSoundFile, 3> kUiSounds{{{"button_large.ogg", ui::UiSound::ButtonLarge},
                                                {"button.ogg", ui::UiSound::Button},
                                                {"switch.ogg", ui::UiSound::Switch}}};

// The screens the home page opens; each fills its slot here as it lands.
page::home::HomeDestinations home_destinations(const scene::MainScene& main) {
  page::home::HomeDestinations to;
  to.profile = scene::profile_scene_destination(main.icons, main.song_opener);
  to.search = page::home::search_page_destination(main.icons, to.profile, main.song_opener);
  to.friends = page::home::friends_page_destination(main.icons, to.profile);
  page::library::LibraryEnv library;
  library.songs = main.song_opener;
  library.replace_cloud_collection = page::favorites::replace_cloud_collection;
  library.favorites =
      [profile = to.profile](
          icons::SharedIcons icons, std::array<engine::SharedTexture, 8>,
          std::optional<std::size_t> collection,
          std::optional<charts_view::PickedChart> picked) -> support::Result<std::unique_ptr<page::Page>> {
    return std::make_unique<page::favorites::FavoritesPage>(std::move(icons), profile, collection,
                                                            std::move(picked));
  };
  to.library = page::home::library_page_destination(main.icons, std::move(library));
  to.events = page::home::events_page_destination(main.icons, to.profile, main.song_opener);
  to.respacks = page::home::respack_page_destination(main.icons);
  to.messages = page::home::message_page_destination(main.icons, to.profile, main.song_opener);
  to.settings = page::home::settings_page_destination(main.icons, page::offset::make_offset_page);
  // Last, after the library slot: its library card opens that slot.
  to.play = page::home::collections_page_destination(main.icons, to.library, main.song_opener);
  return to;
}

// The last steps of start-up: the scene stack with the main scene, entered, and the toast
// icons.
support::FrameTask<support::Result<play::scene::SceneStack>> build_stack(
    std::unique_ptr<scene::MainScene> main) {
  play::scene::SceneStack stack(std::move(main));
  framework::set_simulate_mouse_with_touch(false);
  auto entered = stack.scenes.back()->enter(stack.clock, std::nullopt);
  if (!entered) co_return std::unexpected(std::move(entered).error());
  std::array<engine::SharedTexture, 4> icons;
  const std::array<const char*, 4> names{"info.png", "warn.png", "ok.png", "error.png"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    auto icon = co_await load_shared_texture(names[i]);
    if (!icon) co_return std::unexpected(std::move(icon).error());
    icons[i] = std::move(*icon);
  }
  ui::set_message_icons(std::move(icons));
  co_return std::move(stack);
}

}  // namespace

void process_started() {
  std::int64_t unset = -1;
  started_at.compare_exchange_strong(unset, monotonic_ms());
}

std::int64_t ms_since_process_start() {
  process_started();
  return monotonic_ms() - started_at.load();
}

support::FrameTask<support::Result<std::unique_ptr<FrameLoop>>> start_up(int& status) {
  // The window layer's assets folder can only be set while it runs.
  engine::fs::init_assets();
  framework::set_assets_folder("assets");

  // The runtime is the one the program entered before the window opened.
  support::Runtime& runtime = support::current_runtime("the main routine");

  auto data_folder = ensure_dir("data");
  if (!data_folder) co_return std::unexpected(std::move(data_folder).error());
  tarvo_log::init_logging(std::filesystem::path(*data_folder) / "logs");

  // An unreadable data file is moved aside (and logged) before the default replaces it.
  auto loaded = data::load_data_file();
  if (!loaded) co_return std::unexpected(std::move(loaded).error());
  data::Data data = std::move(loaded->data);
  data::DefaultChartLoader loader;
  data::StartupContext context{data_root(), loader, data::default_fav_folder_name()};
  auto pass = data::init_data(data, std::move(context));
  auto init = co_await std::move(pass);
  if (!init) co_return std::unexpected(std::move(init).error());
  data::StartupNotes notes = std::move(*init);
  notes.moved_aside = std::move(loaded->moved_aside);
  ui::REDUCED_MOTION = data.prefer_reduced_motion;
  data::install_data(std::move(data));

  apply_language();
  auto saved = data::save_data();
  if (!saved) co_return std::unexpected(std::move(saved).error());
  runtime.spawn(censor::startup_job());

  // Copied out: the data guard is held for nothing else.
  bool discord = false;
  std::string discord_id;
  float volume_sfx = 1;
  std::optional<std::int32_t> me;
  {
    auto record = data::get_data();
    discord = record->config.discord_enabled;
    discord_id = record->config.discord_client_id;
    volume_sfx = record->config.volume_sfx;
    if (record->me && !record->config.offline_mode) me = record->me->id;
  }
  const bool logged_in = me.has_value();
  engine::set_discord_enabled(discord);
  engine::set_discord_client_id(std::move(discord_id));

  auto events = support::channel<bool>();
  set_window_event_sender(std::move(events.first));
  framework::get_quad_context().display().set_window_event_callback(
      [](bool paused) { forward_window_event(paused); });

  play::scene::set_default_illustration(page::default_illustration());

  auto game_font = co_await load_asset("velkoni.ttf");
  if (!game_font) co_return std::unexpected(std::move(game_font).error());
  if (auto set = set_game_font(*game_font); !set)
    co_return std::unexpected(std::move(set.error()).context("failed to parse \"velkoni.ttf\""));
  auto main_font = co_await load_asset("font.ttf");
  if (!main_font) co_return std::unexpected(std::move(main_font).error());
  auto painter = ui::TextPainter::create(**main_font, std::nullopt);
  if (!painter) co_return std::unexpected(std::move(painter.error()).context("failed to parse \"font.ttf\""));

  ui::set_ui_sound_volume(volume_sfx);
  for (const UiSoundFile& file : kUiSounds) {
    auto sound = co_await load_ui_sound(file.name, file.slot);
    if (!sound) co_return std::unexpected(std::move(sound).error());
  }
  // The frame driver's sounds go to the same audio manager as the clicks.
  framework::set_sound_backend(std::make_unique<ui::UiSoundBackend>());

  auto background = co_await load_shared_texture("background.jpg");
  if (!background) co_return std::unexpected(std::move(background).error());
  scene::set_background_texture(std::move(*background));
  auto back = co_await load_shared_texture("back.png");
  if (!back) co_return std::unexpected(std::move(back).error());
  scene::set_back_icon_texture(std::move(*back));

  // The multiplayer panel is built with the main scene's resources; the charts grid reaches it.
  scene::set_mp_panel_factory(mp::panel_factory());
  charts_view::set_room_pick(mp::room_pick());
  auto loaded_scene = co_await scene::MainScene::load_resources(*main_font);
  if (!loaded_scene) co_return std::unexpected(std::move(loaded_scene).error());
  std::unique_ptr<scene::MainScene> main_scene = std::move(*loaded_scene);
  main_scene->set_batch_import(std::make_shared<scene::ChartBatchImport>());
  scene::set_song_scene_tools(scene::chart_grid_song_tools());
  scene::set_song_scene_profile_opener(
      scene::profile_scene_opener(main_scene->icons, main_scene->shared.rank_icons, main_scene->song_opener));
  crash::set_exported_notifier(page::library::notify_exported);

  if (logged_in) client::user_cache().request(*me);
  auto flavor_job = client::load_flavor();
  std::string flavor = co_await std::move(flavor_job);
  page::home::StartupJobs jobs = page::home::start_startup_jobs(std::move(flavor), logged_in);

  auto login = std::make_unique<login::Login>(std::make_shared<scene::LoginTerms>());
  auto home = std::make_unique<page::home::HomePage>(
      main_scene->icons, std::move(login), home_destinations(*main_scene), std::move(jobs), std::move(notes));
  home->set_room_host(mp::challenge_room_host());
  main_scene->push_page(std::move(home));

  auto built = co_await build_stack(std::move(main_scene));
  if (!built) co_return std::unexpected(std::move(built).error());

  co_return std::make_unique<FrameLoop>(
      std::make_unique<SceneStackLoop>(std::move(*built), std::move(*painter)), std::move(events.second),
      status, LoopEnv::game());
}

support::FrameTask<support::Result<void>> app_main(int& status) {
  auto started = co_await start_up(status);
  if (!started) co_return std::unexpected(std::move(started).error());
  std::unique_ptr<FrameLoop> loop = std::move(*started);
  // A close of the window reaches the loop as a request, so that the routine ends and
  // drops its scenes, textures and sounds while the window's context still exists.
  framework::prevent_quit();
  for (bool first = true;; first = false) {
    auto end = loop->frame();
    if (first) QUIL_INFO(kTarget, "home page shown after {} ms", ms_since_process_start());
    if (!end) co_return std::unexpected(std::move(end).error());
    if (*end == FrameEnd::Finished || framework::is_quit_requested()) co_return support::Result<void>{};
    co_await support::next_frame();
  }
}

support::FrameTask<void> app_main_wrapper(int& status) {
  auto ended = co_await app_main(status);
  if (!ended) {
    QUIL_ERROR(kTarget, {tarvo_log::field("err", ended.error().display())}, "global error");
    status = 1;
  }
}

}  // namespace tarvo
