// The settings page's frame: construction, the touch routing and reactions, the per-frame
// update with its jobs, and the debounced save.

#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "app/common.h"
#include "app/crash.h"
#include "service/data/data.h"
#include "app/kit/helpers.h"
#include "app/page/settings.h"
#include "audio/backend/portaudio.h"
#include "engine/desktop/input.h"
#include "engine/desktop/presence.h"
#include "engine/ext/links.h"
#include "framework/camera.h"
#include "l10n/langs.h"
#include "platform/single_instance.h"
#include "support/runtime.h"
#include "support/thread.h"
#include "ui/input.h"
#include "ui/message.h"
#include "ui/sound.h"

#include "app/shell_integration.h"
#include "l10n.h"

namespace tarvo::page::settings {

namespace {

using framework::Touch;
using support::Result;

constexpr std::string_view kTarget = "tarvo::page::settings";

// One volume slider of the audio tab: the setting it stores, and what follows a move of it.
struct VolumeBinding {
  // Pointers to members let one constant describe a slider for whichever page object touch_audio()
  // applies it to.
  ui::Slider AudioTab::* slider;
  float engine::config::ConfigValues::* field;
  // Given every value the finger reaches, stored or not, when the volume is heard at once.
  void (*follow)(float) = nullptr;
  // Called once a stored value differs from the old one by more than rounding.
  void (*changed)() = nullptr;
};

void announce_music_volume() { data::announce(data::Change::MusicVolume); }

// No reaction is bound here: a move is just stored.
constexpr VolumeBinding kMusicVolume{&AudioTab::music_slider, &engine::config::ConfigValues::volume_music};
constexpr VolumeBinding kSfxVolume{&AudioTab::sfx_slider, &engine::config::ConfigValues::volume_sfx,
                                   ui::set_ui_sound_volume};
// The background music is not adjusted on each finger position; listeners are told once a changed
// value has been stored.
constexpr VolumeBinding kBgmVolume{&AudioTab::bgm_slider, &engine::config::ConfigValues::volume_bgm, nullptr,
                                   announce_music_volume};

// make_tabs() passes these functions rather than their text, so a label is translated when its
// function is called and not when the tabs are built.
std::string label_general() { return tr("general"); }
std::string label_audio() { return tr("audio"); }
std::string label_chart() { return tr("chart"); }
std::string label_debug() { return tr("debug"); }
std::string label_about() { return tr("about"); }

tabs::Tabs<Tab> make_tabs() {
  return tabs::Tabs<Tab>({{label_general, Tab::General},
                          {label_audio, Tab::Audio},
                          {label_chart, Tab::Chart},
                          {label_debug, Tab::Debug},
                          {label_about, Tab::About}});
}

// The popup's entry for the stored language: 0 when it is unset or none of the fifteen.
std::uint64_t language_index(const std::optional<std::string>& language) {
  if (!language) return 0;
  auto id = l10n::LanguageIdentifier::parse(*language);
  if (!id) return 0;
  // The position found here is used as the popup's selection, and update() uses that selection to
  // index LANGS. The lists must keep the same order, or a stored language would show as another
  // one.
  const auto& ids = l10n::lang_ids();
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (ids[i] == *id) return i;
  return 0;
}

engine::Task<Result<std::uint64_t>> start_size_walk(std::filesystem::path folder) {
  return engine::Task<Result<std::uint64_t>>(
      [folder = std::move(folder)]() -> asio::awaitable<Result<std::uint64_t>> {
        // The walk carries its own copy of the path and runs as a blocking job, so a large folder
        // does not hold up the frame and nothing in it refers to the page.
        auto walk = [folder] { return folder_size(folder); };
        auto size = co_await support::run_blocking(std::move(walk));
        co_return size;
      });
}

// Steps from unset through the options in order and back to unset. With the sample rates that is
// unset, 44100, 48000, 88200, 96000, 192000, unset. A stored value that is not listed, such as
// 22050, goes to the first option.
template <class T, std::size_t N>
void cycle_optional(std::optional<T>& value, const std::array<T, N>& options) {
  if (!value) {
    value = options[0];
    return;
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (options[i] != *value) continue;
    if (i + 1 < N)
      value = options[i + 1];
    else
      value.reset();
    return;
  }
  value = options[0];
}

constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 5> kResolutions{
    {{1280, 720}, {1600, 900}, {1920, 1080}, {2560, 1440}, {3840, 2160}}};
constexpr std::array<std::uint32_t, 5> kSampleRates{44100, 48000, 88200, 96000, 192000};
constexpr std::array<std::uint32_t, 5> kBufferSizes{128, 256, 512, 1024, 2048};

void cycle_resolution(engine::config::Config& c) {
  std::optional<std::size_t> current;
  // Width and height count as a resolution just when both are set; half a pair is treated like no
  // match.
  if (c.display_width && c.display_height)
    for (std::size_t i = 0; i < kResolutions.size(); ++i)
      if (kResolutions[i] == std::pair(*c.display_width, *c.display_height)) current = i;
  // 1920x1080 is entry 2, so entry 3, 2560x1440, follows. 3840x2160 is entry 4, and 5 is past the
  // end, which clears both fields. An unlisted size such as 1366x768 starts over at 1280x720.
  const std::size_t next = current ? *current + 1 : 0;
  if (next < kResolutions.size()) {
    c.display_width = kResolutions[next].first;
    c.display_height = kResolutions[next].second;
  } else {
    c.display_width.reset();
    c.display_height.reset();
  }
}

// Wraps after four values, so 3 goes back to 0. An enum used here must have exactly the values 0
// to 3; adding or removing one means changing the divisor.
template <class E>
E next_enum(E value) {
  return static_cast<E>((static_cast<int>(value) + 1) % 4);
}

}  // namespace

// ---- Construction --------------------------------------------------------------------

SettingsPage::SettingsPage(engine::SharedTexture about_icon_, engine::SharedTexture language_icon,
                           SettingsEnv env)
    : about_icon(std::move(about_icon_)), tabs(make_tabs()), env_(std::move(env)) {
  // Each service the caller left empty is filled with the real one, so a caller sets just what it
  // wants to replace. root, opener and offset_page are not filled in; the code that uses them
  // tests for their absence.
  if (!env_.shell)
    env_.shell = std::shared_ptr<::platform::ShellIntegration>(::platform::make_xdg_shell_integration());
  if (!env_.executable) env_.executable = [] { return ::platform::current_executable(); };
  if (!env_.displays)
    env_.displays = [] -> const std::vector<ui::DisplayInfo>& { return ui::display_list(); };
  if (!env_.devices)
    env_.devices = [] -> const std::vector<std::string>& { return audio::output_device_names(); };
  if (!env_.save) env_.save = [] { return data::save_data(); };
  if (!env_.log_writer) env_.log_writer = [] { return tarvo_log::global_log_writer(); };
  if (!env_.now) env_.now = [] { return std::chrono::system_clock::now(); };
  if (!env_.start_thread)
    env_.start_thread = [](std::move_only_function<void()> job) -> Result<void> {
      auto thread = support::spawn_thread(std::move(job));
      if (!thread) return std::unexpected(std::move(thread).error());
      // Nobody joins the thread, so a job given to it must own all it uses and may outlast the
      // page. Its result has to come back through a channel.
      thread->detach();
      return {};
    };
  if (!env_.secrets) env_.secrets = [] { return crash::secrets_to_redact(); };
  if (!env_.exports.pick)
    env_.exports.pick = [](std::string name) { return library::pick_export_file(std::move(name)); };
  if (!env_.exports.take)
    env_.exports.take = [](library::ExportToken t) { return library::take_export_file(t); };
  if (!env_.exports.pending)
    env_.exports.pending = [](library::ExportToken t) { return library::export_file_pending(t); };
  if (!env_.exports.abandon)
    env_.exports.abandon = [](library::ExportToken t) { library::abandon_export_file(t); };
  if (!env_.set_fullscreen) env_.set_fullscreen = [](bool on) { framework::set_fullscreen(on); };
  if (!env_.set_window_size)
    env_.set_window_size = [](float w, float h) { framework::request_new_screen_size(w, h); };
  if (!env_.set_discord_enabled) env_.set_discord_enabled = [](bool on) { engine::set_discord_enabled(on); };
  if (!env_.set_discord_client_id)
    env_.set_discord_client_id = [](std::string id) { engine::set_discord_client_id(std::move(id)); };
  if (!env_.set_input_polling)
    env_.set_input_polling = [](bool k, bool g) { engine::set_input_polling(k, g); };

  general.lang_button.popup.set_options(l10n::language_names(0, l10n::LOCALE_COUNT));
  general.lang_button.popup_height = 0.34f;
  general.lang_button.popup.selected = language_index(data::get_data()->language);
  general.language_icon = std::move(language_icon);
  // A cache folder that cannot be made leaves the size loading.
  (void)refresh_cache_size();
  // Without a wanted state the job merely asks whether the integration is registered. The button
  // for it in the debug tab takes no tap until that answer is in.
  start_shell_job(std::nullopt);
}

SettingsPage::~SettingsPage() {
  // While export_dialog_pending is set the page is responsible for the token, so an answer that is
  // still to come must be given up along with the page. An export already being written is not
  // stopped, because its thread owns everything it needs.
  if (export_dialog_pending) env_.exports.abandon(export_token);
}

const DataRoot& SettingsPage::root() const { return env_.root ? *env_.root : data_root(); }

Label SettingsPage::label() { return tr("label"); }

// Clears the shown size and starts a new walk of the cache folder, replacing one that may still be
// running. The constructor calls it, and so does update() after the cache was cleared. update()
// collects the result while the General tab is selected.
support::Result<void> SettingsPage::refresh_cache_size() {
  general.cache_size.reset();
  auto folder = root().cache_dir();
  if (!folder) return std::unexpected(std::move(folder).error());
  general.cache_task.emplace(start_size_walk(*folder));
  return {};
}

// With a value, registers or unregisters the integration and then reads the state back; with
// nullopt it just reads. touch_debug() refuses taps while shell_task is set, so two changes do not
// overlap.
void SettingsPage::start_shell_job(std::optional<bool> enable) {
  // The job gets a shared handle and a copy of the path, so it does not reach into the page from
  // another thread.
  auto shell = env_.shell;
  auto exe = env_.executable();
  shell_task.emplace([shell, exe, enable]() -> asio::awaitable<Result<ShellAnswer>> {
    auto job = [shell, exe, enable] {
      ShellAnswer answer;
      if (enable) answer.action = shell::register_shell_integration(*enable, *shell, exe);
      // Read after the change, so the answer reports the actual state even when the change failed.
      answer.registered = shell::is_shell_integration_registered(*shell, exe);
      return Result<ShellAnswer>(std::move(answer));
    };
    auto answer = co_await support::run_blocking(std::move(job));
    co_return answer;
  });
}

// key is a catalog key, not text: it is translated here and attached to the error as context
// before the error is shown.
void SettingsPage::show_failure(support::Error error, const char* key) {
  error.context(tr(key));
  ui::show_error(error);
}

// ---- Page operations -----------------------------------------------------------------

support::Result<void> SettingsPage::resume() {
  // Just noted here. The next update_export() checks whether the dialog is still open and
  // otherwise lets go of the token.
  if (export_dialog_pending) resumed_while_pending = true;
  return {};
}

// Hands over the calibration page that update() finished building. If the user has meanwhile
// switched to another tab, it waits in audio.next_page until Audio is selected again.
NextPage SettingsPage::next_page() {
  if (selected_tab() != Tab::Audio || !audio.next_page) return next_page::None{};
  return next_page::Push{std::move(audio.next_page)};
}

support::Result<void> SettingsPage::exit() {
  // Moving the music slider stores its value without announcing it, so listeners are told when the
  // page is left.
  data::announce(data::Change::MusicVolume);
  // A finite last_change means a change is not saved yet, and infinity means there is nothing to
  // save. Leaving inside the half second that update() waits would otherwise skip the save.
  if (std::isfinite(last_change)) {
    TRY(env_.save());
    last_change = std::numeric_limits<float>::infinity();
  }
  return {};
}

bool SettingsPage::on_back_pressed(SharedState&) {
  // The same condition under which touch() swallows input: the save dialog is open or the log is
  // being written.
  return log_export_rx.has_value() || export_dialog_pending;
}

// ---- Touch ---------------------------------------------------------------------------

support::Result<bool> SettingsPage::touch(const Touch& touch, SharedState& state) {
  const float t = state.t;
  if (export_dialog_pending || log_export_rx) return true;
  // The language chooser is asked before the tabs and the scroll view, so these do not get a touch
  // it has taken. The button that belongs to it has its turn later, in touch_general().
  if (selected_tab() == Tab::General && general.lang_button.touch(touch, t)) return true;
  if (tabs.touch(touch, t)) return true;
  if (scroll.touch(touch, state.rt)) return true;
  Result<bool> taken = false;
  switch (selected_tab()) {
    case Tab::General:
      taken = touch_general(touch, t);
      break;
    case Tab::Audio:
      taken = touch_audio(touch, t);
      break;
    case Tab::Chart:
      taken = touch_chart(touch, t);
      break;
    case Tab::Debug:
      taken = touch_debug(touch, t);
      break;
    case Tab::About:
      break;
  }
  // A tap a widget took does not become a drag of the content.
  if (taken && *taken) scroll.cancel_drag();
  return taken;
}

namespace {
// The values index general.buttons, so inserting an entry in the middle renumbers every button
// after it.
enum General : std::size_t {
  kFullscreen,
  kVsync,
  kResolution,
  kHighDpi,
  kMonitor,
  kKeepAwake,
  kFocusAssist,
  kClearCache,
  kOffline,
  kServerStatus,
  kMp,
  kMpAddr,
  kLowq,
  kReducedMotion,
  kInsecure,
  kEnableRilo,
  kRiloGateway,
  kAutoUpdate,
  kDiscord,
  kDiscordId,
};
}  // namespace

support::Result<bool> SettingsPage::touch_general(const Touch& touch, float t) {
  auto& b = general.buttons;
  if (general.lang_button.button.touch(touch, t)) {
    general.lang_button.clicked = true;
    return true;
  }
  // Restarts the half-second delay after which update() saves. A handler that changes a setting
  // has to call it, or the change is not written by the page.
  const auto mark = [&] { last_change = t; };
  if (b[kFullscreen].touch(touch, t)) {
    bool on = false;
    {
      auto data = data::get_data_mut();
      // The inner block ends the hold on the data before set_fullscreen runs, so the callback is
      // not entered with the data still held.
      on = data->config.fullscreen_mode = !data->config.fullscreen_mode;
    }
    env_.set_fullscreen(on);
    mark();
    return true;
  }
  if (b[kVsync].touch(touch, t)) {
    auto data = data::get_data_mut();
    auto& v = data->config.vsync;
    // Three steps: unset, on, off, and back to unset.
    if (!v)
      v = true;
    else if (*v)
      v = false;
    else
      v.reset();
    mark();
    return true;
  }
  if (b[kResolution].touch(touch, t)) {
    std::optional<std::pair<float, float>> resize;
    {
      auto data = data::get_data_mut();
      cycle_resolution(data->config);
      const auto& c = data->config;
      // The window is resized just when it is not fullscreen and a size is set. In fullscreen the
      // choice is merely stored, and going back to unset leaves the window as it is.
      if (!c.fullscreen_mode && c.display_width && c.display_height)
        resize = std::pair(float(*c.display_width), float(*c.display_height));
    }
    if (resize) env_.set_window_size(resize->first, resize->second);
    mark();
    return true;
  }
  if (b[kHighDpi].touch(touch, t)) {
    auto data = data::get_data_mut();
    // Anything other than true becomes true, so this button has two steps where vsync has three.
    data->config.high_dpi = !(data->config.high_dpi == true);
    mark();
    return true;
  }
  if (b[kMonitor].touch(touch, t)) {
    // An empty display list counts as one display, which keeps the remainder below from dividing
    // by zero.
    const std::size_t n = std::max<std::size_t>(env_.displays().size(), 1);
    auto data = data::get_data_mut();
    // The sum is made in 64 bits so that the largest stored index does not wrap. With two displays
    // 0 goes to 1 and 1 to 0, and a stale index of 5 gives 6 % 2 = 0, back within the list.
    data->config.display_monitor = std::uint32_t((std::uint64_t(data->config.display_monitor) + 1) % n);
    mark();
    return true;
  }
  // field returns a reference to the flag, so the same helper serves flags in the config and those
  // directly in Data.
  const auto flip = [&](std::size_t button, auto&& field) {
    if (!b[button].touch(touch, t)) return false;
    auto data = data::get_data_mut();
    bool& value = field(*data);
    value = !value;
    mark();
    return true;
  };
  if (flip(kKeepAwake, [](data::Data& d) -> bool& { return d.config.keep_awake; })) return true;
  if (b[kClearCache].touch(touch, t)) {
    // A tap during a running clear is still taken but starts nothing. The size is blanked at once,
    // and update() has it measured again after the clear has succeeded.
    if (!general.clear_task) {
      const DataRoot& r = root();
      general.cache_size.reset();
      // The root is captured by reference, so the object that root() returns must outlive this
      // task.
      general.clear_task.emplace([&r]() -> asio::awaitable<Result<void>> {
        auto clear = [&r] { return clear_cache(r); };
        auto cleared = co_await support::run_blocking(std::move(clear));
        co_return cleared;
      });
    }
    return true;
  }
  if (flip(kOffline, [](data::Data& d) -> bool& { return d.config.offline_mode; })) return true;
  if (b[kServerStatus].touch(touch, t)) {
    auto opened =
        env_.opener ? engine::open_url(TARVO_STATUS_URL, *env_.opener) : engine::open_url(TARVO_STATUS_URL);
    if (!opened) QUIL_DEBUG(kTarget, "cannot open the status page: {}", opened.error().one_line());
    mark();
    return true;
  }
  if (flip(kMp, [](data::Data& d) -> bool& { return d.config.mp_enabled; })) return true;
  // Opens a text input that starts from the current setting. The answer arrives in
  // take_text_answer(), which recognises it by id, so an id used here needs a branch there.
  const auto ask = [&](std::size_t button, std::string_view id, auto&& current) {
    if (!b[button].touch(touch, t)) return false;
    std::string text;
    {
      auto data = data::get_data();
      text = current(*data);
    }
    ui::request_input(id, {.text = std::move(text)});
    mark();
    return true;
  };
  if (ask(kMpAddr, kMpAddrInput, [](const data::Data& d) { return d.config.mp_address; })) return true;
  if (b[kLowq].touch(touch, t)) {
    auto data = data::get_data_mut();
    // Switches between 1 and 2; any other stored count, such as 4, goes to 1 first.
    data->config.sample_count = data->config.sample_count == 1 ? 2 : 1;
    mark();
    return true;
  }
  if (b[kReducedMotion].touch(touch, t)) {
    auto data = data::get_data_mut();
    data->prefer_reduced_motion = !data->prefer_reduced_motion;
    // Every animation reads the window thread's copy, so the change shows this frame.
    ui::REDUCED_MOTION = data->prefer_reduced_motion;
    mark();
    return true;
  }
  if (flip(kInsecure, [](data::Data& d) -> bool& { return d.accept_invalid_cert; })) return true;
  if (flip(kEnableRilo, [](data::Data& d) -> bool& { return d.enable_rilo; })) return true;
  if (ask(kRiloGateway, kRiloGatewayInput, [](const data::Data& d) { return d.rilo_gateway; })) return true;
  if (flip(kAutoUpdate, [](data::Data& d) -> bool& { return d.config.auto_update; })) return true;
  if (b[kDiscord].touch(touch, t)) {
    bool on = false;
    std::string id;
    {
      auto data = data::get_data_mut();
      on = data->config.discord_enabled = !data->config.discord_enabled;
      // The id is copied together with the flag, so both calls below can run after the data has
      // been let go.
      id = data->config.discord_client_id;
    }
    env_.set_discord_enabled(on);
    env_.set_discord_client_id(std::move(id));
    mark();
    return true;
  }
  if (ask(kDiscordId, kDiscordIdInput, [](const data::Data& d) { return d.config.discord_client_id; }))
    return true;
  return false;
}

support::Result<bool> SettingsPage::touch_audio(const Touch& touch, float t) {
  auto& a = audio;
  const auto mark = [&] { last_change = t; };
  if (a.adjust_button.touch(touch, t)) {
    auto data = data::get_data_mut();
    data->config.adjust_time_new = !data->config.adjust_time_new;
    mark();
    return true;
  }
  // The slider works on a copy of the setting. Its answer has three forms: empty when the touch is
  // not its own, false when the value moved but is not to be stored yet, and true when it is to be
  // stored. follow hears the value in both of the last two.
  const auto slide = [&](const VolumeBinding& binding) {
    float value = 0;
    {
      auto data = data::get_data();
      value = data->config.*binding.field;
    }
    const float old = value;
    auto moved = (a.*binding.slider).touch(touch, t, value);
    if (!moved) return false;
    if (binding.follow) binding.follow(value);
    if (*moved) {
      {
        auto data = data::get_data_mut();
        data->config.*binding.field = value;
      }
      // A step from 0.5 to 0.5005 is stored without an announcement, while one to 0.51 is
      // announced. The block above has already released the data by then.
      if (binding.changed && std::abs(value - old) > 0.001f) binding.changed();
      mark();
    }
    return true;
  };
  if (slide(kMusicVolume) || slide(kSfxVolume) || slide(kBgmVolume)) return true;
  if (a.cali_button.touch(touch, t)) {
    if (!env_.offset_page) {
      show_failure(support::Error("the calibration page is not available", support::ErrorKind::Unsupported),
                   "load-cali-failed");
      return true;
    }
    // Destroys the old job before offset_page() is called. emplace alone would build the new one
    // while the old still exists, because its argument is evaluated first.
    a.cali_job.reset();
    a.cali_job.emplace(env_.offset_page());
    return true;
  }
  if (a.sample_rate_button.touch(touch, t)) {
    auto data = data::get_data_mut();
    cycle_optional(data->config.preferred_sample_rate, kSampleRates);
    mark();
    return true;
  }
  if (a.audio_mode_button.touch(touch, t)) {
    auto data = data::get_data_mut();
    data->config.audio_mode = next_enum(data->config.audio_mode);
    mark();
    return true;
  }
  if (a.buffer_size_button.touch(touch, t)) {
    auto data = data::get_data_mut();
    cycle_optional(data->config.audio_buffer_size, kBufferSizes);
    mark();
    return true;
  }
  if (a.device_button.touch(touch, t)) {
    const auto& names = env_.devices();
    // With no devices there is nothing to step to, so the tap is taken and the setting stays as it
    // was.
    if (names.empty()) return true;
    auto data = data::get_data_mut();
    auto& device = data->config.audio_output_device;
    // With devices A and B the steps are unset, A, B, unset. A stored name that is no longer
    // listed, as after unplugging, goes to the first device.
    if (!device) {
      device = names.front();
    } else {
      auto it = std::find(names.begin(), names.end(), *device);
      if (it == names.end())
        device = names.front();
      else if (it + 1 == names.end())
        device.reset();
      else
        device = *(it + 1);
    }
    mark();
    return true;
  }
  return false;
}

support::Result<bool> SettingsPage::touch_chart(const Touch& touch, float t) {
  using C = engine::config::ConfigValues;
  auto& b = chart.buttons;
  const auto mark = [&] { last_change = t; };
  // Entry i belongs to chart.buttons[i], so the order must match the buttons. The seven entries
  // fill 0 to 6, which is why the buttons handled separately start at 7.
  static constexpr bool C::* kSwitches[] = {
      &C::show_acc,    &C::ap_fc_indicator, &C::show_avg_fps, &C::double_click_to_pause,
      &C::double_hint, &C::aggressive,      &C::use_keyboard};
  for (std::size_t i = 0; i < std::size(kSwitches); ++i) {
    if (!b[i].touch(touch, t)) continue;
    auto data = data::get_data_mut();
    data->config.*kSwitches[i] = !(data->config.*kSwitches[i]);
    mark();
    return true;
  }
  if (b[7].touch(touch, t)) {
    auto data = data::get_data_mut();
    data->config.key_preset = next_enum(data->config.key_preset);
    mark();
    return true;
  }
  if (b[8].touch(touch, t)) {
    auto data = data::get_data_mut();
    data->config.ghost_warning = !data->config.ghost_warning;
    mark();
    return true;
  }
  for (std::size_t i : {std::size_t(9), std::size_t(10)}) {
    if (!b[i].touch(touch, t)) continue;
    bool keyboard = false, pads = false;
    {
      auto data = data::get_data_mut();
      bool& value = i == 9 ? data->config.raw_input : data->config.gamepad_enabled;
      value = !value;
      // set_input_polling takes both switches at once, so both are read after the flip, whichever
      // button was tapped.
      keyboard = data->config.raw_input;
      pads = data->config.gamepad_enabled;
    }
    env_.set_input_polling(keyboard, pads);
    mark();
    return true;
  }
  for (auto [slider, field] :
       {std::pair(&chart.speed_slider, &C::speed), std::pair(&chart.note_size_slider, &C::note_scale)}) {
    float value = 0;
    {
      auto data = data::get_data();
      value = data->config.*field;
    }
    // As with the volumes, an empty answer means the touch was not for this slider and the next
    // one is asked, while false takes the touch without storing.
    auto moved = slider->touch(touch, t, value);
    if (!moved) continue;
    if (*moved) {
      auto data = data::get_data_mut();
      data->config.*field = value;
      mark();
    }
    return true;
  }
  return false;
}

support::Result<bool> SettingsPage::touch_debug(const Touch& touch, float t) {
  auto& b = debug.buttons;
  for (std::size_t i : {std::size_t(0), std::size_t(1)}) {
    if (!b[i].touch(touch, t)) continue;
    auto data = data::get_data_mut();
    bool& value = i == 0 ? data->config.chart_debug : data->config.touch_debug;
    value = !value;
    last_change = t;
    return true;
  }
  if (b[2].touch(touch, t)) {
    // The token identifies this dialog in later calls. From here until update_export() clears the
    // flag, the page ignores touches and claims the back action.
    export_token = env_.exports.pick(log_export_file_name(env_.now()));
    export_dialog_pending = true;
    export_deadline = t + kExportDeadline;
    return true;
  }
  if (b[3].touch(touch, t)) {
    auto folder = root().data_dir();
    if (folder) {
      auto opened = env_.opener ? engine::open_path(*folder, *env_.opener) : engine::open_path(*folder);
      if (!opened) QUIL_DEBUG(kTarget, "cannot open the data folder: {}", opened.error().one_line());
    }
    return true;
  }
  // The registration's answer is not known yet, or a change of it runs: no tap.
  if (!shell_registered || shell_task) return false;
  if (b[4].touch(touch, t)) {
    // Asks for the opposite of the last known state. shell_registered keeps its old value until
    // update() receives the job's answer.
    start_shell_job(!*shell_registered);
    return true;
  }
  return false;
}

// ---- Update --------------------------------------------------------------------------

void SettingsPage::start_log_export(library::ExportTarget target) {
  auto writer = env_.log_writer();
  // The worker sends one result. If it ends without sending, the sender is destroyed with the job
  // and the receiver sees a closed channel.
  auto [tx, rx] = support::channel<Result<void>>();
  // The job owns its captures, since its thread is detached and may outlast the page. The report
  // and the secrets to redact are gathered here, on the calling thread, before the job starts.
  std::move_only_function<void()> job = [tx = std::move(tx), target = std::move(target),
                                         writer = std::move(writer), report = log_export_report(env_.now()),
                                         redact = env_.secrets()]() mutable {
    support::install_thread_signal_stack();
    auto written =
        write_log_export(std::move(target), std::move(writer), std::move(report), std::move(redact));
    (void)tx.send(std::move(written));
  };
  auto started = env_.start_thread(std::move(job));
  // A job that was not started is gone with its target, which removed its file.
  job = nullptr;
  if (!started) {
    show_failure(std::move(started).error(), "log-export-failed");
    return;
  }
  // Set once the thread is known to run. Setting it before a failed start would leave touch()
  // waiting for a result that cannot come.
  log_export_rx.emplace(std::move(rx));
}

// Moves an export along by polling: first the check after a resume, then the dialog's answer or
// its deadline, then the writer's result. One call can pass from the answer straight to the first
// look at the result.
void SettingsPage::update_export(float t) {
  if (resumed_while_pending) {
    resumed_while_pending = false;
    if (!env_.exports.pending(export_token)) {
      env_.exports.abandon(export_token);
      export_dialog_pending = false;
    }
  }
  if (export_dialog_pending) {
    // Empty until the dialog has answered. A target starts the writing and an error is shown; an
    // outcome that is neither ends the export without a message.
    if (auto outcome = env_.exports.take(export_token)) {
      export_dialog_pending = false;
      if (auto* target = std::get_if<library::ExportTarget>(&*outcome)) {
        start_log_export(std::move(*target));
      } else if (auto* error = std::get_if<support::Error>(&*outcome)) {
        show_failure(std::move(*error), "log-export-failed");
      }
    } else if (t > export_deadline) {
      // The answer that may still come is left to remove its own file.
      env_.exports.abandon(export_token);
      export_dialog_pending = false;
    }
  }
  if (log_export_rx) {
    // Does not block: while the worker is still writing, neither branch matches and the next
    // update asks again.
    auto got = log_export_rx->try_recv();
    if (got.status == support::RecvStatus::Message) {
      log_export_rx.reset();
      if (*got.message)
        library::notify_exported();
      else
        show_failure(std::move(*got.message).error(), "log-export-failed");
    } else if (got.status == support::RecvStatus::Closed) {
      // The worker went away without a result. Without this branch the receiver would stay set and
      // the page would swallow touches for good.
      log_export_rx.reset();
      show_failure(support::Error("log export thread disconnected", support::ErrorKind::Other),
                   "log-export-failed");
    }
  }
}

// Applies a finished text input to the setting its id names. Text that fails its check leaves the
// old setting and shows an error. handled is set for the page's own ids, accepted or not.
void SettingsPage::take_text_answer(float t, bool& handled) {
  auto answer = ui::take_input();
  if (!answer) return;
  auto& [id, text] = *answer;
  if (id == kMpAddrInput) {
    if (is_valid_mp_address(text)) {
      data::get_data_mut()->config.mp_address = text;
      last_change = t;
    } else {
      show_failure(support::Error("invalid server address", support::ErrorKind::InvalidInput),
                   "item-mp-addr-invalid");
    }
  } else if (id == kDiscordIdInput) {
    if (auto accepted = accept_discord_id(text)) {
      // Stored in the form accept_discord_id() returned, not as typed, and passed on at once so
      // the new id applies without a restart of the page.
      data::get_data_mut()->config.discord_client_id = *accepted;
      env_.set_discord_client_id(*accepted);
      last_change = t;
    } else {
      show_failure(support::Error("invalid discord client id", support::ErrorKind::InvalidInput),
                   "item-discord-id-invalid");
    }
  } else if (id == kRiloGatewayInput) {
    auto accepted = accept_gateway(text);
    if (accepted) {
      data::get_data_mut()->rilo_gateway = std::move(*accepted);
      last_change = t;
    } else {
      show_failure(std::move(accepted).error(), "item-rilo-gateway-invalid");
    }
  } else {
    // This answer belongs to another requester and is put back. handled stays false, so update()
    // goes on to its other work.
    ui::return_input(std::move(id), std::move(text));
    return;
  }
  handled = true;
}

support::Result<void> SettingsPage::update(SharedState& state) {
  const float t = state.t;
  update_export(t);
  if (shell_task) {
    if (auto answer = shell_task->take()) {
      shell_task.reset();
      // If the job itself failed, the known state is left as it was.
      if (*answer) {
        // action is present just when a change was asked for. Its failure is shown, and the state
        // read afterwards is still taken over below.
        if ((*answer)->action && !*(*answer)->action)
          show_failure(std::move(*(*answer)->action).error(), "item-explorer-integration-failed");
        shell_registered = (*answer)->registered;
      }
    }
  }
  if (general.clear_task) {
    if (auto cleared = general.clear_task->take()) {
      // Dropped before the outcome is examined, so a new clear can be started even after a failed
      // one.
      general.clear_task.reset();
      // The success message appears just when both the clearing and the start of the new size walk
      // worked; otherwise the first error is shown.
      if (!*cleared) {
        ui::show_error(cleared->error());
      } else if (auto refreshed = refresh_cache_size(); !refreshed) {
        ui::show_error(refreshed.error());
      } else {
        ui::MessageBuilder(tr("item-cache-cleared")).kind(ui::MessageKind::Ok);
      }
    }
  }
  switch (selected_tab()) {
    case Tab::General: {
      general.lang_button.update(t);
      auto& popup = general.lang_button.popup;
      bool handled = false;
      if (popup.changed) {
        // Cleared here so that one choice is applied once and not on each following frame.
        popup.changed = false;
        // Guards the index into LANGS, whose order the popup's options share.
        if (popup.selected < l10n::LOCALE_COUNT) {
          data::get_data_mut()->language = std::string(l10n::LANGS[popup.selected]);
          apply_language();
          last_change = t;
        }
        handled = true;
      }
      // Skipped in a frame where the language changed; the answer is then left for a later update.
      if (!handled) take_text_answer(t, handled);
      if (!handled && general.cache_task) {
        if (auto size = general.cache_task->take()) {
          general.cache_task.reset();
          // A failed walk leaves cache_size empty, so the size keeps showing as not known.
          if (*size) general.cache_size = **size;
        }
      }
      break;
    }
    case Tab::Audio:
      // The finished page is not opened here but left in audio.next_page for next_page() to hand
      // over.
      if (audio.cali_job && audio.cali_job->poll()) {
        auto built = audio.cali_job->take_result();
        audio.cali_job.reset();
        if (built)
          audio.next_page = std::move(*built);
        else
          show_failure(std::move(built).error(), "load-cali-failed");
      }
      break;
    default:
      break;
  }
  scroll.update(state.rt);
  // Waits until half a second has passed without a further change: one at 2.0 is saved after 2.5,
  // but another at 2.3 moves that to 2.8. With nothing to save, last_change is infinity and the
  // test is false.
  if (t > last_change + 0.5f) {
    TRY(env_.save());
    // Reached after a successful save. A failed one returns before it, so the change still counts
    // as unsaved.
    last_change = std::numeric_limits<float>::infinity();
  }
  return {};
}

}  // namespace tarvo::page::settings

namespace tarvo::page::home {

PageMaker settings_page_destination(icons::SharedIcons icons, settings::OffsetPageMaker offset_page) {
  return [icons = std::move(icons),
          offset_page = std::move(offset_page)](SharedState&) -> support::Result<std::unique_ptr<Page>> {
    // A new environment is made for each page, because the maker can be called repeatedly. Just
    // the calibration page is filled in; the constructor supplies the usual services for the rest.
    settings::SettingsEnv env;
    env.offset_page = offset_page;
    return std::make_unique<settings::SettingsPage>(icons->icon, icons->language, std::move(env));
  };
}

}  // namespace tarvo::page::home
