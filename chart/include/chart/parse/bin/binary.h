#pragma once
// The engine's binary chart format: a whole chart model stored field by field, with times
// as millisecond deltas. Read only; the file has no magic number and no version, is read
// front to back once, and bytes after the last field are ignored.

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "support/error.h"

#include "chart/core/anim.h"
#include "chart/core/chart.h"
#include "chart/core/line.h"
#include "chart/core/note.h"
#include "chart/core/tween.h"
#include "chart/parse/chart.h"

namespace chart::parse {

// Longest chain of anims one record may hold: chains are read and freed in loops, but a
// file must not be able to make them arbitrarily long.
inline constexpr std::size_t VBK_MAX_CHAIN = 1024;

// The bytes of a chart file with the read position and the time accumulator. Every read
// either yields its value and advances or fails; data ending inside a field is "failed to
// fill whole buffer".
class BinaryReader {
 public:
  explicit BinaryReader(std::string_view bytes) : data_(bytes) {}

  support::Result<std::uint8_t> read_byte();
  // True only for the byte 1.
  support::Result<bool> read_bool();
  // Any bit pattern, NaN and infinities included; read_finite_f32 refuses those.
  support::Result<float> read_f32();
  support::Result<float> read_finite_f32(std::string_view what);
  support::Result<std::int32_t> read_i32();
  // Unsigned LEB128 of any length; bits beyond 64 are lost.
  support::Result<std::uint64_t> read_uleb();
  // A millisecond delta added (modulo 2^32) to the accumulator; the accumulator in seconds,
  // computed in 32-bit floats.
  support::Result<double> read_time();
  // A LEB128 length, then that many bytes of UTF-8. The length is checked against what is
  // left before anything is allocated.
  support::Result<std::string> read_string();
  // Four bytes, each divided by 255.
  support::Result<core::Color> read_color();
  // The tween byte and its parameters.
  support::Result<core::Tween> read_tween();

  void reset_time() { time_ms_ = 0; }
  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return data_.size() - pos_; }

  // The hot path of the reader, without building error values: each returns false at the
  // end of the data (the caller reports it) and leaves the value otherwise.
  bool take_byte(std::uint8_t& out) {
    if (pos_ >= data_.size()) return false;
    out = static_cast<std::uint8_t>(data_[pos_++]);
    return true;
  }
  bool take_f32(float& out) {
    if (data_.size() - pos_ < 4) return false;
    std::uint32_t bits = 0;
    std::memcpy(&bits, data_.data() + pos_, 4);
    if constexpr (std::endian::native == std::endian::big) bits = std::byteswap(bits);
    out = std::bit_cast<float>(bits);
    pos_ += 4;
    return true;
  }
  bool take_uleb(std::uint64_t& out) {
    std::uint64_t value = 0;
    for (unsigned i = 0;; ++i) {
      if (pos_ >= data_.size()) return false;
      const auto b = static_cast<std::uint8_t>(data_[pos_++]);
      value |= static_cast<std::uint64_t>(b & 0x7F) << ((7 * i) % 64);
      if ((b & 0x80) == 0) {
        out = value;
        return true;
      }
    }
  }
  // Up to `n` float keyframes with static tweens, appended to the run of `out` in one loop that keeps
  // its place in registers: the bulk of a file. Stops before a keyframe that is not whole
  // within the last 15 bytes, whose value is not finite or whose tween is of another form,
  // and leaves it to the general reading. Gives how many it read.
  std::uint64_t take_static_float_keyframes(std::uint64_t n, core::KeyframeStore<float>& out) {
    const auto* const begin = reinterpret_cast<const unsigned char*>(data_.data());
    const unsigned char* d = begin + pos_;
    const unsigned char* const end = begin + data_.size();
    std::uint32_t ms = time_ms_;
    const std::span<core::StoredKeyframe<float>> room = out.room(n);
    std::size_t read = 0;
    for (; read < room.size() && end - d >= 15; ++read) {
      // A delta of up to ten bytes, then the value and the tween byte. Deltas of one or two
      // bytes, nearly all of them, are taken without a branch on their length, which no
      // predictor could guess.
      std::uint64_t delta = 0;
      std::size_t len = 0;
      const std::uint32_t b0 = d[0];
      const std::uint32_t b1 = d[1];
      const std::uint32_t more = b0 >> 7;
      if ((more & (b1 >> 7)) == 0) {
        len = 1 + more;
        delta = (b0 & 0x7Fu) | ((b1 & 0x7Fu & (0u - more)) << 7);
      } else {
        delta = b0 & 0x7Fu;
        for (len = 1; (d[len - 1] & 0x80) != 0; ++len) {
          if (len == 10) goto stop;
          delta |= static_cast<std::uint64_t>(d[len] & 0x7F) << (7 * len);
        }
      }
      {
        std::uint32_t bits = 0;
        std::memcpy(&bits, d + len, 4);
        if constexpr (std::endian::native == std::endian::big) bits = std::byteswap(bits);
        const float value = std::bit_cast<float>(bits);
        const std::uint32_t slot = float_static_slot(d[len + 4]);
        if (slot == NO_SLOT || !std::isfinite(value)) break;
        ms += static_cast<std::uint32_t>(delta);
        room[read] = {ms_to_seconds(ms), value, slot, static_tweens_[d[len + 4]].get()};
        d += len + 5;
      }
    }
  stop:
    out.added(read);
    pos_ = static_cast<std::size_t>(d - begin);
    time_ms_ = ms;
    return read;
  }
  // The accumulator moved by a delta, in seconds.
  double advance_time(std::uint64_t delta) {
    time_ms_ += static_cast<std::uint32_t>(delta);
    return ms_to_seconds(time_ms_);
  }
  // Keyframe times are stored in milliseconds and converted through a float.
  static double ms_to_seconds(std::uint32_t ms) {
    return static_cast<double>(static_cast<float>(ms) / 1000.0f);
  }
  // The shared static tween of tween byte `b`, or null when the byte names another form
  // or an easing id above 32.
  const core::Tween* static_tween_of(std::uint8_t b) {
    if (b > core::MAX_EASING_ID) return nullptr;
    core::Tween& cached = static_tweens_[b];
    if (!cached) cached = core::static_tween(b);
    return &cached;
  }
  // The tween whose byte `b` has been read: its parameters follow.
  support::Result<core::Tween> read_tween_after(std::uint8_t b);

  // The store that the anims of type T read by this reader keep their keyframes in: one
  // for everything read, a whole chart's keyframes in a few blocks.
  template <class T>
  std::shared_ptr<core::KeyframeStore<T>>& keyframe_store() {
    auto& store = std::get<std::shared_ptr<core::KeyframeStore<T>>>(stores_);
    if (!store) store = std::make_shared<core::KeyframeStore<T>>();
    return store;
  }
  static constexpr std::uint32_t NO_SLOT = std::numeric_limits<std::uint32_t>::max();
  // The slot in the float store of static tween byte `b`, or NO_SLOT when the byte names
  // another form or an easing id above 32.
  std::uint32_t float_static_slot(std::uint8_t b) {
    if (b > core::MAX_EASING_ID) return NO_SLOT;
    const std::uint32_t slot = float_static_slots_[b];
    return slot != NO_SLOT ? slot : add_float_static_slot(b);
  }

 private:
  bool take(std::size_t n, const char*& at);
  std::uint32_t add_float_static_slot(std::uint8_t b);

  std::string_view data_;
  std::size_t pos_ = 0;
  std::uint32_t time_ms_ = 0;
  // The static tweens handed out so far, so that each keyframe only copies a pointer.
  std::array<core::Tween, core::EASING_COUNT> static_tweens_;
  std::tuple<std::shared_ptr<core::KeyframeStore<float>>, std::shared_ptr<core::KeyframeStore<core::Color>>,
             std::shared_ptr<core::KeyframeStore<std::string>>>
      stores_;
  // Where the static tweens sit in the float store, NO_SLOT for those not used yet.
  std::array<std::uint32_t, core::EASING_COUNT> float_static_slots_ = [] {
    std::array<std::uint32_t, core::EASING_COUNT> slots;
    slots.fill(NO_SLOT);
    return slots;
  }();
};

// An anim record of floats, texts or colours, with the anims chained behind it. `required`
// refuses the tag 0 at its top.
support::Result<core::AnimFloat> read_binary_anim_float(BinaryReader& r, bool required);
support::Result<core::AnimText> read_binary_anim_text(BinaryReader& r, bool required);
support::Result<core::AnimColor> read_binary_anim_color(BinaryReader& r, bool required);

support::Result<core::Object> read_binary_object(BinaryReader& r);
support::Result<core::Note> read_binary_note(BinaryReader& r);
// The control marker (which must be 8) and the four control curves.
support::Result<core::CtrlObject> read_line_controls(BinaryReader& r);
// A texture line keeps its path and an empty placeholder texture for the loader to fill.
// A stored parent n > 0 names line n - 1; the chart reader checks it names a line.
support::Result<core::JudgeLine> read_binary_line(BinaryReader& r);

// The whole file up to the model: the lines with their multiple-note marks, the offset,
// the four settings and a tempo list in which a beat is a second.
support::Result<ParsedChart> read_binary_lines(BinaryReader& r);

// read_binary_lines, then the model, without extras or hit sounds. Parents must name
// lines and form no cycle. The loader replaces hold_partial_cover and loads the line
// textures.
support::Result<core::ChartModel> read_binary_chart(BinaryReader& r);

}  // namespace chart::parse
