/*
 * Converts the settings between JSON text and Config, and works out the values that depend on
 * several of them. Mods travel as flag names through one table, which serves both directions and
 * the lookup by name. A second table pairs float settings with their JSON keys, so that the check
 * for non-finite numbers and their replacement cover the same fields.
 */
#include "engine/config.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "log/log.h"
#include "support/json/read.h"
#include "support/flags.h"
#include "support/json/write.h"

#ifndef TARVO_MP_HOST
#define TARVO_MP_HOST "localhost"
#endif

namespace engine::config {

namespace {

constexpr std::string_view kTarget = "quil::config";

// Text order; UNRATED last, so its bits are always taken by the two flags it joins.
constexpr std::array<support::FlagName, 10> kFlags{{
    {"AUTOPLAY", Mods::AUTOPLAY},
    {"FLIP_X", Mods::FLIP_X},
    {"FADE_OUT", Mods::FADE_OUT},
    {"FADE_IN", Mods::FADE_IN},
    {"NIGHTCORE", Mods::NIGHTCORE},
    {"RAINBOW", Mods::RAINBOW},
    {"NO_SHADER", Mods::NO_SHADER},
    {"INSTANT_DEATH_AP", Mods::INSTANT_DEATH_AP},
    {"INSTANT_DEATH_FC", Mods::INSTANT_DEATH_FC},
    {"UNRATED", Mods::UNRATED},
}};

}  // namespace

// The bits travel as the shared flag text; the signed word and the unsigned one name the
// same bits, so high bits such as 0x80000000 round-trip.
std::string Mods::to_text() const { return support::flags_to_text(static_cast<std::uint32_t>(bits), kFlags); }

support::Result<Mods> Mods::from_text(std::string_view text) {
  auto read = support::flags_from_text(text, kFlags);
  if (!read) return std::unexpected(std::move(read).error());
  return Mods{static_cast<std::int32_t>(*read)};
}

// Exact, case-sensitive match on a single flag name; from_text reads a whole flag text.
std::optional<std::int32_t> Mods::from_name(std::string_view name) {
  for (const auto& f : kFlags)
    if (f.name == name) return static_cast<std::int32_t>(f.bits);
  return std::nullopt;
}

std::string default_mp_address() { return std::string(TARVO_MP_HOST) + ":12345"; }

// An explicit size wins over the mode: 1024 with LowLatency gives 1024, while LowLatency alone
// gives 256. None means that no size is requested.
std::optional<std::uint32_t> Config::effective_buffer_size() const {
  if (audio_buffer_size) return audio_buffer_size;
  switch (audio_mode) {
    case AudioMode::LowLatency:
      return 256;
    case AudioMode::Balanced:
      return 512;
    case AudioMode::Default:
    case AudioMode::HighQuality:
      return std::nullopt;
  }
  return std::nullopt;
}

std::uint32_t Config::effective_sample_rate() const { return preferred_sample_rate.value_or(48000); }

namespace {
struct FloatKey {
  float ConfigValues::* member;
  std::string_view key;
};
// A new plain float setting needs a row here, or non_finite_key and finite will pass over it. The
// optional aspect_ratio does not fit the member type and is handled separately.
constexpr std::array<FloatKey, 7> kFloatKeys{{
    {&ConfigValues::note_scale, "noteScale"},
    {&ConfigValues::offset, "offset"},
    {&ConfigValues::player_rks, "playerRks"},
    {&ConfigValues::speed, "speed"},
    {&ConfigValues::volume_bgm, "volumeBgm"},
    {&ConfigValues::volume_music, "volumeMusic"},
    {&ConfigValues::volume_sfx, "volumeSfx"},
}};
}  // namespace

// Gives only the first offender, aspectRatio before the table's order; the view points at a
// literal, so it outlives the config.
std::optional<std::string_view> Config::non_finite_key() const {
  if (aspect_ratio && !std::isfinite(*aspect_ratio)) return "aspectRatio";
  for (const FloatKey& f : kFloatKeys)
    if (!std::isfinite(this->*f.member)) return f.key;
  return std::nullopt;
}

// Works on a copy, so the running config keeps its values.
Config Config::finite() const {
  Config out = *this;
  const ConfigValues defaults;
  for (const FloatKey& f : kFloatKeys) {
    if (!std::isfinite(out.*f.member)) {
      QUIL_WARN(kTarget, "setting {} is not a finite number; saving its default", f.key);
      out.*f.member = defaults.*f.member;
    }
  }
  if (out.aspect_ratio && !std::isfinite(*out.aspect_ratio)) {
    QUIL_WARN(kTarget, "setting aspectRatio is not a finite number; saving it unset");
    out.aspect_ratio.reset();
  }
  return out;
}

support::Result<Config> read_config(std::string_view json) {
  // Checked before parsing, so oversized text costs no parse; exactly kMaxSettingsBytes is still
  // accepted.
  if (json.size() > kMaxSettingsBytes)
    return support::failf(support::ErrorKind::TooLarge, "file too large: {} bytes of settings", json.size());
  return support::json::read<Config>(json);
}

support::Result<std::string> write_config(const Config& config) { return support::json::write(config); }

}  // namespace engine::config
