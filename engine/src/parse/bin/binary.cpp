/*
 * Decodes a binary chart from a byte buffer into judge lines, notes and animations. BinaryReader
 * holds the position and a running clock in milliseconds, and the functions above it consume
 * fields strictly in stream order, so reordering two reads changes the meaning of all that
 * follows. Lines are read with their objects, notes and controls, then processed together once the
 * list is complete. Any failed read leaves through TRY, and no partial chart is returned.
 */
#include "engine/parse/bin/binary.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "support/utf8.h"

#include "engine/parse/process_lines.h"

namespace quil::parse {

namespace {

using support::Result;

std::unexpected<support::Error> invalid(std::string message) {
  return support::fail(std::move(message), support::ErrorKind::InvalidData);
}

// One value of an anim's type.
template <class T>
Result<T> read_value(BinaryReader& r);

template <>
Result<float> read_value<float>(BinaryReader& r) {
  return r.read_finite_f32("keyframe value");
}
template <>
Result<std::string> read_value<std::string>(BinaryReader& r) {
  return r.read_string();
}
template <>
Result<core::Color> read_value<core::Color>(BinaryReader& r) {
  return r.read_color();
}

// The tween follows the value in the stream, and the time is a delta, so keyframes must be read in
// order.
template <class T>
Result<core::Keyframe<T>> read_keyframe(BinaryReader& r) {
  const double time = TRY(r.read_time());
  T value = TRY(read_value<T>(r));
  core::Tween tween = TRY(r.read_tween());
  return core::Keyframe<T>(time, std::move(value), std::move(tween));
}

// The chain is read in a loop and linked at the end, so no file can make the reading
// recurse.
template <class T>
Result<core::Anim<T>> read_anim(BinaryReader& r, bool required) {
  std::vector<core::Anim<T>> chain;
  for (;;) {
    // 0 ends the chain, 1 adds a default-constructed anim, and any other tag starts a keyframe
    // list.
    const std::uint8_t tag = TRY(r.read_byte());
    if (tag == 0) {
      // Only a 0 as the very first tag counts as missing; a single tag 1 already satisfies
      // `required`.
      if (required && chain.empty()) return invalid("required anim is missing");
      break;
    }
    // Tested after the end tag, so a chain of exactly VBK_MAX_CHAIN anims is still accepted.
    if (chain.size() == VBK_MAX_CHAIN)
      return invalid(fmt::format("anim chain longer than {}", VBK_MAX_CHAIN));
    if (tag == 1) {
      chain.emplace_back();
      continue;
    }
    // Each keyframe list starts its own clock, so its first delta does not add to the times of the
    // list before it.
    r.reset_time();
    const std::uint64_t count = TRY(r.read_uleb());
    if (count == 0) return invalid("anim without keyframes");
    // The count is not trusted for a reservation: a false one ends at the end of the data.
    std::vector<core::Keyframe<T>> keyframes;
    for (std::uint64_t i = 0; i < count; ++i) keyframes.push_back(TRY(read_keyframe<T>(r)));
    chain.emplace_back(std::move(keyframes));
  }
  return core::Anim<T>::chain(std::move(chain));
}

}  // namespace

// Compares `n` with what remains instead of adding it to pos_, which could overflow. The
// subtraction needs pos_ to stay within the data, so the position moves only after the test; on
// failure nothing moves.
bool BinaryReader::take(std::size_t n, const char*& at) {
  if (data_.size() - pos_ < n) return false;
  at = data_.data() + pos_;
  pos_ += n;
  return true;
}

static std::unexpected<support::Error> end_of_data() { return invalid("failed to fill whole buffer"); }

Result<std::uint8_t> BinaryReader::read_byte() {
  if (pos_ >= data_.size()) return end_of_data();
  return static_cast<std::uint8_t>(data_[pos_++]);
}

// Only 1 is true; a byte of 2 reads as false, not as an error.
Result<bool> BinaryReader::read_bool() { return TRY(read_byte()) == 1; }

Result<float> BinaryReader::read_f32() {
  const char* at = nullptr;
  if (!take(4, at)) return end_of_data();
  std::uint32_t bits = 0;
  // The bytes may be unaligned, so they are copied instead of being read through a cast pointer.
  // The stream is little-endian, hence the swap on big-endian machines.
  std::memcpy(&bits, at, 4);
  if constexpr (std::endian::native == std::endian::big) bits = std::byteswap(bits);
  return std::bit_cast<float>(bits);
}

Result<float> BinaryReader::read_finite_f32(std::string_view what) {
  const float v = TRY(read_f32());
  if (!std::isfinite(v)) return invalid(fmt::format("{} is not a finite number", what));
  return v;
}

// Reinterprets the four bytes without numeric conversion: 01 00 00 00 gives 1. The finite check
// must not be used here, because the bits of -1 form a NaN.
Result<std::int32_t> BinaryReader::read_i32() { return std::bit_cast<std::int32_t>(TRY(read_f32())); }

// Seven bits per byte, lowest group first, with the high bit set while more follow. The bytes 0xAC
// 0x02 give 0x2C + (2 << 7) = 44 + 256 = 300.
Result<std::uint64_t> BinaryReader::read_uleb() {
  std::uint64_t value = 0;
  for (unsigned i = 0;; ++i) {
    if (pos_ >= data_.size()) return end_of_data();
    const auto b = static_cast<std::uint8_t>(data_[pos_++]);
    const unsigned shift = (7 * i) % 64;
    value |= static_cast<std::uint64_t>(b & 0x7F) << shift;
    if ((b & 0x80) == 0) return value;
  }
}

// Adds a delta to the running clock and returns the new time in seconds. With the clock at 500, a
// delta of 250 gives 750 ms, or 0.75. The division is done in float and then widened, so the
// result has single precision.
Result<double> BinaryReader::read_time() {
  const std::uint64_t delta = TRY(read_uleb());
  time_ms_ += static_cast<std::uint32_t>(delta);
  return static_cast<double>(static_cast<float>(time_ms_) / 1000.0f);
}

Result<std::string> BinaryReader::read_string() {
  const std::uint64_t n = TRY(read_uleb());
  // Checked against the remaining bytes before anything is copied, so a false length cannot cause
  // a huge allocation.
  if (n > data_.size() - pos_) return end_of_data();
  const std::string_view bytes = data_.substr(pos_, static_cast<std::size_t>(n));
  const std::size_t bad = support::invalid_utf8_at(bytes);
  if (bad != std::string_view::npos) {
    return invalid(fmt::format("invalid utf-8 sequence at byte {} of a text", bad));
  }
  pos_ += static_cast<std::size_t>(n);
  return std::string(bytes);
}

Result<core::Color> BinaryReader::read_color() {
  const char* at = nullptr;
  if (!take(4, at)) return end_of_data();
  // The cast to an unsigned byte comes first, as a plain char may be negative. 255 becomes 1.0 and
  // 51 becomes 0.2.
  auto c = [&](int i) { return static_cast<float>(static_cast<std::uint8_t>(at[i])) / 255.0f; };
  return core::Color{c(0), c(1), c(2), c(3)};
}

// The top two bits choose the form and the low six hold the easing id. 0x83, for example, is form
// 2 with id 3, followed by two floats; form 3 ignores the id and reads four.
Result<core::Tween> BinaryReader::read_tween() {
  const std::uint8_t b = TRY(read_byte());
  const std::uint8_t id = b & 0x3F;
  switch (b >> 6) {
    case 0:
      if (id > core::MAX_EASING_ID) return invalid(fmt::format("invalid easing id {}", id));
      return core::static_tween(id);
    case 1:
      return invalid("invalid tween");
    case 2: {
      if (id > core::MAX_EASING_ID) return invalid(fmt::format("invalid easing id {}", id));
      const float x0 = TRY(read_finite_f32("tween parameter"));
      const float x1 = TRY(read_finite_f32("tween parameter"));
      return std::make_shared<const core::ClampedTween>(id, x0, x1);
    }
    default: {
      // Read in separate statements because the order in which function arguments are evaluated is
      // unspecified.
      const float x1 = TRY(read_finite_f32("tween parameter"));
      const float y1 = TRY(read_finite_f32("tween parameter"));
      const float x2 = TRY(read_finite_f32("tween parameter"));
      const float y2 = TRY(read_finite_f32("tween parameter"));
      return std::make_shared<const core::BezierTween>(std::pair{x1, y1}, std::pair{x2, y2});
    }
  }
}

Result<core::AnimFloat> read_binary_anim_float(BinaryReader& r, bool required) {
  return read_anim<float>(r, required);
}
Result<core::AnimText> read_binary_anim_text(BinaryReader& r, bool required) {
  return read_anim<std::string>(r, required);
}
Result<core::AnimColor> read_binary_anim_color(BinaryReader& r, bool required) {
  return read_anim<core::Color>(r, required);
}

Result<core::Object> read_binary_object(BinaryReader& r) {
  core::Object o;
  o.alpha = TRY(read_anim<float>(r, true));
  o.scale_x = TRY(read_anim<float>(r, true));
  o.scale_y = TRY(read_anim<float>(r, true));
  o.rotation = TRY(read_anim<float>(r, true));
  o.translation_x = TRY(read_anim<float>(r, true));
  o.translation_y = TRY(read_anim<float>(r, true));
  return o;
}

Result<core::Note> read_binary_note(BinaryReader& r) {
  core::Note n;
  n.object = TRY(read_binary_object(r));
  switch (TRY(r.read_byte())) {
    case 0:
      n.kind = core::NoteKind::click();
      break;
    case 1: {
      const float end_time = TRY(r.read_finite_f32("hold end time"));
      const float end_height = TRY(r.read_finite_f32("hold end height"));
      n.kind = core::NoteKind::hold(end_time, end_height);
      break;
    }
    case 2:
      n.kind = core::NoteKind::flick();
      break;
    case 3:
      n.kind = core::NoteKind::drag();
      break;
    default:
      return invalid("invalid note kind");
  }
  // The hit sound is not in the stream but derived from the kind, so this must follow the switch.
  n.hitsound = core::HitSound::default_for(n.kind.type);
  // A delta like any other, added to the clock as the object's anims above left it, so the note's
  // time depends on them being read first.
  n.time = TRY(r.read_time());
  n.height = TRY(r.read_finite_f32("note height"));
  // The speed is present only after a byte of 1; otherwise the note keeps its default.
  if (TRY(r.read_byte()) == 1) n.speed = TRY(r.read_finite_f32("note speed"));
  n.above = TRY(r.read_bool());
  n.fake = TRY(r.read_bool());
  return n;
}

Result<core::CtrlObject> read_line_controls(BinaryReader& r) {
  // A fixed byte ahead of the control anims; any other value stops the reading here instead of
  // decoding misplaced data.
  const std::uint8_t marker = TRY(r.read_byte());
  if (marker != 8) return invalid(fmt::format("invalid control marker {}", marker));
  core::CtrlObject c;
  c.alpha = TRY(read_anim<float>(r, true));
  c.size = TRY(read_anim<float>(r, true));
  c.pos = TRY(read_anim<float>(r, true));
  c.y = TRY(read_anim<float>(r, true));
  return c;
}

Result<core::JudgeLine> read_binary_line(BinaryReader& r) {
  r.reset_time();
  core::JudgeLine line;
  line.object = TRY(read_binary_object(r));
  switch (TRY(r.read_byte())) {
    case 0:
      line.kind = core::NormalLine{};
      break;
    case 1:
      // Only the string comes from the stream; the texture handle is left default-constructed.
      line.kind = core::TextureLine{SharedTexture(), TRY(r.read_string())};
      break;
    case 2:
      line.kind = core::TextLine{TRY(read_anim<std::string>(r, true))};
      break;
    case 3: {
      core::PaintLine paint;
      paint.brush = TRY(read_anim<float>(r, true));
      line.kind = std::move(paint);
      break;
    }
    case 4:
      return invalid("not implemented");
    default:
      return invalid("invalid judge line kind");
  }
  line.height = TRY(read_anim<float>(r, true));
  const std::uint64_t note_count = TRY(r.read_uleb());
  // No space is reserved from the count. Each note consumes bytes, so a false count ends in an
  // end-of-data error.
  for (std::uint64_t i = 0; i < note_count; ++i) line.notes.push_back(TRY(read_binary_note(r)));
  line.color = TRY(read_anim<core::Color>(r, true));
  const std::uint64_t parent = TRY(r.read_uleb());
  if (parent > std::uint64_t{std::numeric_limits<std::uint32_t>::max()}) {
    return invalid(fmt::format("parent line {} does not exist", parent - 1));
  }
  if (parent > 0) line.parent = static_cast<std::uint32_t>(parent - 1);
  const std::uint8_t flags = TRY(r.read_byte());
  // Bit 1 is the rotation and bit 0 the visibility below, so 2 sets only the rotation and 3 sets
  // both. Other bits are ignored.
  line.rotate_with_parent = (flags & 2) != 0;
  line.show_below = (flags & 1) != 0;
  // Built from the notes, so they must all have been read by now.
  line.cache = core::JudgeLineCache::create(line.notes);
  const std::uint8_t attach = TRY(r.read_byte());
  // Also stored plus one: 1 gives element 0. Zero and values above UI_ELEMENT_COUNT leave the line
  // unattached without an error.
  if (attach >= 1 && attach <= core::UI_ELEMENT_COUNT)
    line.attach_ui = static_cast<core::UIElement>(attach - 1);
  line.ctrl = core::Exclusive<core::CtrlObject>(TRY(read_line_controls(r)));
  line.incline = TRY(read_anim<float>(r, true));
  line.z_order = TRY(r.read_i32());
  return line;
}

Result<ParsedChart> read_binary_lines(BinaryReader& r) {
  const float offset = TRY(r.read_finite_f32("offset"));
  const std::uint64_t count = TRY(r.read_uleb());
  std::vector<core::JudgeLine> lines;
  for (std::uint64_t i = 0; i < count; ++i) lines.push_back(TRY(read_binary_line(r)));
  // Runs once on the complete list, after the last line is read and before the list is moved into
  // the result.
  process_lines(lines);
  core::ChartSettings settings;
  settings.alpha_extension = TRY(r.read_bool());
  settings.hold_partial_cover = TRY(r.read_bool());
  settings.aspect_scaled_line = TRY(r.read_bool());
  settings.line_length_factor = TRY(r.read_finite_f32("line length factor"));
  // The stream carries no tempo list, so a fixed one with a single entry is supplied.
  return ParsedChart{offset, std::move(lines), core::BpmList({{0.0, 60.0}}), settings};
}

}  // namespace quil::parse
