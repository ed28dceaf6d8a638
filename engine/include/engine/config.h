#pragma once
// The player's settings: the value of "config" in data.json. All 48 keys are written, in
// this order; missing keys read as their defaults and unknown keys are skipped.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/codec/codec.h"
#include "support/error.h"
#include "support/record.h"

namespace engine::config {

enum class AudioMode : std::uint8_t { Default, LowLatency, Balanced, HighQuality };
constexpr auto enum_spec(AudioMode) {
  return support::enum_names("AudioMode", "default", "lowLatency", "balanced", "highQuality");
}

enum class KeyPreset : std::uint8_t { Any, Four, Six, Eight };
constexpr auto enum_spec(KeyPreset) {
  return support::enum_names("KeyPreset", "any", "four", "six", "eight");
}

// Play modifiers as flag bits of a signed 32-bit word; bits without a name are kept.
struct Mods {
  static constexpr std::int32_t AUTOPLAY = 1;
  static constexpr std::int32_t FLIP_X = 2;
  static constexpr std::int32_t FADE_OUT = 4;
  static constexpr std::int32_t FADE_IN = 8;
  static constexpr std::int32_t NIGHTCORE = 16;
  static constexpr std::int32_t RAINBOW = 32;
  static constexpr std::int32_t NO_SHADER = 64;
  static constexpr std::int32_t INSTANT_DEATH_AP = 128;
  static constexpr std::int32_t INSTANT_DEATH_FC = 256;
  // Results under these mods are not uploaded.
  static constexpr std::int32_t UNRATED = AUTOPLAY | NO_SHADER;

  std::int32_t bits = 0;

  bool contains(std::int32_t flags) const { return (bits & flags) == flags; }
  bool intersects(std::int32_t flags) const { return (bits & flags) != 0; }
  void insert(std::int32_t flags) { bits |= flags; }
  void remove(std::int32_t flags) { bits &= ~flags; }
  bool empty() const { return bits == 0; }
  bool operator==(const Mods&) const = default;

  // "AUTOPLAY | FLIP_X | 0x200"; the empty set is "".
  std::string to_text() const;
  static support::Result<Mods> from_text(std::string_view text);
  // The bits of the flag of exactly this name (UNRATED included), or none.
  static std::optional<std::int32_t> from_name(std::string_view name);
  static constexpr std::string_view text_expected = "a string value of `|` separated flags";
};

// "{host}:12345"; the host is a build setting (TARVO_MP_HOST, "localhost" by default).
std::string default_mp_address();

// The fields and their defaults; `Config` adds the behaviour.
struct ConfigValues {
  bool adjust_time_new = false;
  bool aggressive = true;
  bool ap_fc_indicator = true;
  std::optional<float> aspect_ratio;
  std::optional<std::uint32_t> audio_buffer_size;
  bool chart_debug = false;
  bool disable_effect = false;
  bool double_click_to_pause = true;
  bool double_hint = true;
  bool fullscreen_mode = false;
  bool fxaa = false;
  bool interactive = true;
  Mods mods;
  std::string mp_address = default_mp_address();
  bool mp_enabled = false;
  float note_scale = 1.0f;
  bool offline_mode = false;
  float offset = 0.0f;
  bool particle = true;
  std::string player_name = "Player";
  float player_rks = 15.0f;
  std::optional<std::uint32_t> preferred_sample_rate;
  std::optional<std::string> res_pack_path;
  std::uint32_t sample_count = 1;
  bool show_acc = false;
  bool show_avg_fps = false;
  float speed = 1.0f;
  bool touch_debug = false;
  bool use_keyboard = false;
  float volume_bgm = 1.0f;
  float volume_music = 1.0f;
  float volume_sfx = 1.0f;
  AudioMode audio_mode = AudioMode::Default;
  std::optional<std::string> audio_output_device;
  bool auto_update = false;
  std::optional<std::uint32_t> display_height;
  std::uint32_t display_monitor = 0;
  std::optional<std::uint32_t> display_width;
  std::string discord_client_id;
  bool discord_enabled = false;
  bool gamepad_enabled = false;
  bool ghost_warning = true;
  std::optional<bool> high_dpi;
  bool keep_awake = true;
  KeyPreset key_preset = KeyPreset::Any;
  bool raw_input = false;
  std::optional<bool> vsync;
  std::optional<bool> autoplay;

  bool operator==(const ConfigValues&) const = default;

  static constexpr auto fields() {
    using S = ConfigValues;
    using support::field;
    return support::record(
        "Config", {.fields = support::Presence::defaulted}, field("adjust_time_new", &S::adjust_time_new),
        field("aggressive", &S::aggressive), field("apFcIndicator", &S::ap_fc_indicator),
        field("aspectRatio", &S::aspect_ratio), field("audioBufferSize", &S::audio_buffer_size),
        field("chartDebug", &S::chart_debug), field("disableEffect", &S::disable_effect),
        field("doubleClickToPause", &S::double_click_to_pause), field("doubleHint", &S::double_hint),
        field("fullscreenMode", &S::fullscreen_mode), field("fxaa", &S::fxaa),
        field("interactive", &S::interactive), field("mods", &S::mods), field("mpAddress", &S::mp_address),
        field("mpEnabled", &S::mp_enabled), field("noteScale", &S::note_scale),
        field("offlineMode", &S::offline_mode), field("offset", &S::offset), field("particle", &S::particle),
        field("playerName", &S::player_name), field("playerRks", &S::player_rks),
        field("preferredSampleRate", &S::preferred_sample_rate), field("resPackPath", &S::res_pack_path),
        field("sampleCount", &S::sample_count), field("showAcc", &S::show_acc),
        field("showAvgFps", &S::show_avg_fps), field("speed", &S::speed),
        field("touchDebug", &S::touch_debug), field("useKeyboard", &S::use_keyboard),
        field("volumeBgm", &S::volume_bgm), field("volumeMusic", &S::volume_music),
        field("volumeSfx", &S::volume_sfx), field("audioMode", &S::audio_mode),
        field("audioOutputDevice", &S::audio_output_device), field("autoUpdate", &S::auto_update),
        field("displayHeight", &S::display_height), field("displayMonitor", &S::display_monitor),
        field("displayWidth", &S::display_width), field("discordClientId", &S::discord_client_id),
        field("discordEnabled", &S::discord_enabled), field("gamepadEnabled", &S::gamepad_enabled),
        field("ghostWarning", &S::ghost_warning), field("highDpi", &S::high_dpi),
        field("keepAwake", &S::keep_awake), field("keyPreset", &S::key_preset),
        field("rawInput", &S::raw_input), field("vsync", &S::vsync), field("autoplay", &S::autoplay));
  }
};

struct Config : ConfigValues {
  // The output buffer in frames: audioBufferSize when set, else the preset of audioMode
  // (nullopt: the device's own).
  std::optional<std::uint32_t> effective_buffer_size() const;
  // preferredSampleRate when set, else 48000 Hz.
  std::uint32_t effective_sample_rate() const;

  // A copy whose non-finite float values are replaced by their defaults (each logged at
  // WARN), so that what is written always reads back.
  Config finite() const;
  // The key of the first float value that is not finite, if any.
  std::optional<std::string_view> non_finite_key() const;

  bool operator==(const Config&) const = default;
};

// Settings texts (and the data files that hold them) larger than this are refused before
// they are parsed.
inline constexpr std::size_t kMaxSettingsBytes = std::size_t(16) << 20;

// Fails with "file too large" above kMaxSettingsBytes, before any parsing.
support::Result<Config> read_config(std::string_view json);
support::Result<std::string> write_config(const Config& config);

}  // namespace engine::config

// Config travels as its field record. A number beyond the float32 range would read as an
// infinity that can never be written again, so it fails the record; writing goes through
// Config::finite first.
template <>
struct support::codec::Codec<engine::config::Config> {
  static bool read(Source& s, Cursor& c, engine::config::Config& out) {
    if (!Codec<engine::config::ConfigValues>::read(s, c, out)) return false;
    if (auto key = out.non_finite_key()) {
      s.fail("number out of range");
      s.locate_in(fmt::format("`{}` of struct Config", *key));
      return false;
    }
    // The address becomes a host name for the system's resolver, which would end it at
    // the first NUL byte and so connect somewhere else than the text says.
    if (out.mp_address.find('\0') != std::string::npos) {
      s.fail("invalid value: a NUL byte in a host name");
      s.locate_in("`mpAddress` of struct Config");
      return false;
    }
    return true;
  }
  static void write(Sink& k, const engine::config::Config& v) {
    Codec<engine::config::ConfigValues>::write(k, v.finite());
  }
};
