#include "engine/config.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/log.h"
#include "support/json/read.h"
#include "support/json/write.h"

#ifndef TARVO_MP_HOST
#define TARVO_MP_HOST "localhost"
#endif

namespace quil::config {

namespace {

constexpr std::string_view kTarget = "quil::config";

struct NamedFlag {
  std::string_view name;
  std::int32_t bits;
};
// Text order; UNRATED last, so its bits are always taken by the two flags it joins.
constexpr std::array<NamedFlag, 10> kFlags{{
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

std::string_view trim(std::string_view s) {
  auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// "[+-]digits" in hexadecimal. Both the signed 32-bit form and the unsigned one name the
// same bits: the writer emits high bits such as 0x80000000 unsigned.
std::optional<std::int32_t> parse_hex_bits(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1;
    if (d < 0) return std::nullopt;
    v = v * 16 + std::uint64_t(d);
    if (v > 0xffffffffull) return std::nullopt;
  }
  if (negative) {
    if (v > 0x80000000ull) return std::nullopt;
    return std::int32_t(std::uint32_t(0) - std::uint32_t(v));
  }
  return std::int32_t(std::uint32_t(v));
}

}  // namespace

std::string Mods::to_text() const {
  std::string out;
  std::int32_t rest = bits;
  for (const NamedFlag& f : kFlags) {
    if (rest == 0) break;
    if (contains(f.bits) && (rest & f.bits) != 0) {
      if (!out.empty()) out += " | ";
      out += f.name;
      rest &= ~f.bits;
    }
  }
  if (rest != 0) {
    if (!out.empty()) out += " | ";
    out += fmt::format("0x{:x}", std::uint32_t(rest));
  }
  return out;
}

support::Result<Mods> Mods::from_text(std::string_view text) {
  Mods mods;
  text = trim(text);
  if (text.empty()) return mods;
  std::size_t start = 0;
  for (;;) {
    std::size_t bar = text.find('|', start);
    std::string_view part =
        trim(text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (part.empty()) return support::fail("encountered empty flag", support::ErrorKind::InvalidData);
    if (part.starts_with("0x")) {
      auto v = parse_hex_bits(part.substr(2));
      if (!v) return support::fail("invalid hex flag", support::ErrorKind::InvalidData);
      mods.insert(*v);
    } else {
      auto it =
          std::find_if(kFlags.begin(), kFlags.end(), [&](const NamedFlag& f) { return f.name == part; });
      if (it == kFlags.end())
        return support::fail("unrecognized named flag", support::ErrorKind::InvalidData);
      mods.insert(it->bits);
    }
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return mods;
}

std::string default_mp_address() { return std::string(TARVO_MP_HOST) + ":12345"; }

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
  float ConfigValues::*member;
  std::string_view key;
};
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

std::optional<std::string_view> Config::non_finite_key() const {
  if (aspect_ratio && !std::isfinite(*aspect_ratio)) return "aspectRatio";
  for (const FloatKey& f : kFloatKeys)
    if (!std::isfinite(this->*f.member)) return f.key;
  return std::nullopt;
}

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
  if (json.size() > kMaxSettingsBytes)
    return support::failf(support::ErrorKind::TooLarge, "file too large: {} bytes of settings", json.size());
  return support::json::read<Config>(json);
}

support::Result<std::string> write_config(const Config& config) { return support::json::write(config); }

}  // namespace quil::config
