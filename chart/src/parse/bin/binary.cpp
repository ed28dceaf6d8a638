/*
 * Reads a binary chart from front to back into judge lines and a chart model. read_binary_chart
 * goes through read_binary_lines to each line and from there to its object, notes, colour and
 * controls, with read_anim reading the animations of every type. They share one BinaryReader,
 * which carries the position, the running time and the keyframe stores. The order of the calls is
 * therefore the order of the bytes in the file and must not change. Data that runs short ends the
 * reading with an InvalidData error.
 */
#include "chart/parse/bin/binary.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "support/utf8.h"

#include "parse/process_lines.h"

namespace chart::parse {

namespace {

using support::Result;

std::unexpected<support::Error> invalid(std::string message) {
  return support::fail(std::move(message), support::ErrorKind::InvalidData);
}

// The smallest records: every required anim takes at least its tag 1 and the closing 0.
constexpr std::size_t MIN_NOTE_BYTES = 12 + 1 + 1 + 4 + 1 + 1 + 1;
// In file order: object, kind, height, note count, colour, parent, flags, attached element,
// control marker, four controls plus incline, z order; 36 bytes in all. A change to the fields of
// a line must be carried over here.
constexpr std::size_t MIN_LINE_BYTES = 12 + 1 + 2 + 1 + 2 + 1 + 1 + 1 + 1 + 5 * 2 + 4;

std::unexpected<support::Error> end_of_data() { return invalid("failed to fill whole buffer"); }

// One value of an anim's type.
template <class T>
Result<T> read_value(BinaryReader& r);

template <>
Result<std::string> read_value<std::string>(BinaryReader& r) {
  return r.read_string();
}
template <>
Result<core::Color> read_value<core::Color>(BinaryReader& r) {
  return r.read_color();
}

// The least number of bytes one keyframe of each type takes, which bounds how many of them
// the rest of the file can hold.
template <class T>
constexpr std::size_t MIN_KEYFRAME_BYTES = std::is_same_v<T, float>         ? 6
                                           : std::is_same_v<T, std::string> ? 3
                                                                            : 6;

// The file holds the time step, the value, the tween byte and then the tween's parameters, if it
// has them. advance_time is called once per keyframe, in file order, because it moves the reader's
// running time.
template <class T>
Result<void> read_keyframe(BinaryReader& r, core::KeyframeStore<T>& out) {
  std::uint64_t delta = 0;
  if (!r.take_uleb(delta)) return end_of_data();
  const double time = r.advance_time(delta);
  T value = TRY(read_value<T>(r));
  std::uint8_t b = 0;
  if (!r.take_byte(b)) return end_of_data();
  const core::Tween tween = TRY(r.read_tween_after(b));
  out.push(time, std::move(value), out.tween_slot(tween));
  return {};
}

// Float keyframes make up most of a file: they are read without building a value per field.
template <>
Result<void> read_keyframe<float>(BinaryReader& r, core::KeyframeStore<float>& out) {
  std::uint64_t delta = 0;
  float value = 0.0f;
  std::uint8_t b = 0;
  if (!r.take_uleb(delta) || !r.take_f32(value) || !r.take_byte(b)) return end_of_data();
  if (!std::isfinite(value)) return invalid("keyframe value is not a finite number");
  // A tween byte with a static slot needs no Tween built for it; other bytes go through
  // read_tween_after, which reads the parameters that follow.
  if (const std::uint32_t slot = r.float_static_slot(b); slot != BinaryReader::NO_SLOT) {
    out.push(r.advance_time(delta), value, slot);
  } else {
    const double time = r.advance_time(delta);
    out.push(time, value, out.add_tween(TRY(r.read_tween_after(b))));
  }
  return {};
}

// One anim of the chain: its tag has been read and is 2 or more.
template <class T>
Result<core::Anim<T>> read_keyframes(BinaryReader& r) {
  r.reset_time();
  std::uint64_t count = 0;
  if (!r.take_uleb(count)) return end_of_data();
  if (count == 0) return invalid("anim without keyframes");
  // The count is trusted only as far as the rest of the file can hold that many keyframes:
  // a false one ends at the end of the data, never in a huge reservation.
  std::shared_ptr<core::KeyframeStore<T>>& store = r.keyframe_store<T>();
  // With 600 bytes left, a float anim that claims a million keyframes gets room for 600 / 6 = 100.
  store->begin_run(
      static_cast<std::size_t>(std::min<std::uint64_t>(count, r.remaining() / MIN_KEYFRAME_BYTES<T>)));
  if constexpr (std::is_same_v<T, float>) {
    for (std::uint64_t i = 0; i < count;) {
      // The bulk call may stop before the end; one keyframe is then read the general way, so each
      // round either advances i or fails.
      i += r.take_static_float_keyframes(count - i, *store);
      if (i < count) {
        TRY(read_keyframe<T>(r, *store));
        ++i;
      }
    }
  } else {
    for (std::uint64_t i = 0; i < count; ++i) TRY(read_keyframe<T>(r, *store));
  }
  return core::Anim<T>::stored(store, store->run());
}

// The chain is read in a loop and linked at the end, so no file can make the reading
// recurse.
template <class T>
Result<core::Anim<T>> read_anim(BinaryReader& r, bool required) {
  // Tag 0 ends the anim, 1 adds an empty link and anything higher starts a keyframe list. So a
  // lone 0 is no anim, 1 0 is an empty one, and 1 1 0 is a chain of two. A required anim must not
  // open with 0.
  std::uint8_t tag = 0;
  if (!r.take_byte(tag)) return end_of_data();
  if (tag == 0) {
    if (required) return invalid("required anim is missing");
    return core::Anim<T>();
  }
  core::Anim<T> first = tag == 1 ? core::Anim<T>() : TRY(read_keyframes<T>(r));
  if (!r.take_byte(tag)) return end_of_data();
  if (tag == 0) return first;  // the common case: no chain

  std::vector<core::Anim<T>> chain;
  chain.push_back(std::move(first));
  for (;;) {
    // Tested before each push, so a chain of exactly VBK_MAX_CHAIN links passes and one more
    // fails.
    if (chain.size() == VBK_MAX_CHAIN)
      return invalid(fmt::format("anim chain longer than {}", VBK_MAX_CHAIN));
    chain.push_back(tag == 1 ? core::Anim<T>() : TRY(read_keyframes<T>(r)));
    if (!r.take_byte(tag)) return end_of_data();
    if (tag == 0) break;
  }
  return core::Anim<T>::chain(std::move(chain));
}

}  // namespace

// Comparing with what is left, instead of adding n to pos_, keeps a huge n from wrapping around;
// this relies on pos_ never passing the end. On failure neither pos_ nor at changes.
bool BinaryReader::take(std::size_t n, const char*& at) {
  if (data_.size() - pos_ < n) return false;
  at = data_.data() + pos_;
  pos_ += n;
  return true;
}

// Adds the tween to the float store and remembers its slot under the tween byte. The lookup is
// dereferenced, so b must be a byte that has a static tween.
std::uint32_t BinaryReader::add_float_static_slot(std::uint8_t b) {
  return float_static_slots_[b] = keyframe_store<float>()->add_tween(*static_tween_of(b));
}

Result<std::uint8_t> BinaryReader::read_byte() {
  std::uint8_t b = 0;
  if (!take_byte(b)) return end_of_data();
  return b;
}

// Bytes other than 1 read as false, not as an error.
Result<bool> BinaryReader::read_bool() { return TRY(read_byte()) == 1; }

Result<float> BinaryReader::read_f32() {
  float v = 0.0f;
  if (!take_f32(v)) return end_of_data();
  return v;
}

Result<float> BinaryReader::read_finite_f32(std::string_view what) {
  const float v = TRY(read_f32());
  if (!std::isfinite(v)) return invalid(fmt::format("{} is not a finite number", what));
  return v;
}

// Keeps the bits of the four bytes, with no numeric conversion. The finite check must stay out of
// this path: -1 is all one bits, which as a float is a NaN.
Result<std::int32_t> BinaryReader::read_i32() { return std::bit_cast<std::int32_t>(TRY(read_f32())); }

Result<std::uint64_t> BinaryReader::read_uleb() {
  std::uint64_t v = 0;
  if (!take_uleb(v)) return end_of_data();
  return v;
}

Result<double> BinaryReader::read_time() { return advance_time(TRY(read_uleb())); }

Result<std::string> BinaryReader::read_string() {
  const std::uint64_t n = TRY(read_uleb());
  // The length is tested before anything is copied, so a false one costs no memory.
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
  // The cast to uint8_t matters where char is signed: byte 0xFF must give 1.0, not -1/255.
  auto c = [&](int i) { return static_cast<float>(static_cast<std::uint8_t>(at[i])) / 255.0f; };
  return core::Color{c(0), c(1), c(2), c(3)};
}

Result<core::Tween> BinaryReader::read_tween() { return read_tween_after(TRY(read_byte())); }

// The top two bits of b pick the form and the low six hold an easing id. 0x83 is form 2 with id 3,
// followed by two floats; form 3 ignores the id and is followed by four.
Result<core::Tween> BinaryReader::read_tween_after(std::uint8_t b) {
  const std::uint8_t id = b & 0x3F;
  switch (b >> 6) {
    case 0:
      if (const core::Tween* tween = static_tween_of(b)) return *tween;
      return invalid(fmt::format("invalid easing id {}", id));
    case 1:
      return invalid("invalid tween");
    case 2: {
      if (id > core::MAX_EASING_ID) return invalid(fmt::format("invalid easing id {}", id));
      // Separate statements fix the reading order, which C++ leaves open for function arguments.
      const float x0 = TRY(read_finite_f32("tween parameter"));
      const float x1 = TRY(read_finite_f32("tween parameter"));
      return std::make_shared<const core::ClampedTween>(id, x0, x1);
    }
    default: {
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

// These six stand in the file's order, and each must be present, if only as an empty anim.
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
  // The hit sound is not read from the file; it follows from the kind, which must be set by now.
  n.hitsound = core::HitSound::default_for(n.kind.type);
  // The step builds on the reader's running time, which any keyframes in this note's object have
  // reset and moved, so the object has to be read first.
  n.time = TRY(r.read_time());
  n.height = TRY(r.read_finite_f32("note height"));
  // A speed follows only a flag of 1; otherwise the note keeps its default.
  if (TRY(r.read_byte()) == 1) n.speed = TRY(r.read_finite_f32("note speed"));
  n.above = TRY(r.read_bool());
  n.fake = TRY(r.read_bool());
  return n;
}

Result<core::CtrlObject> read_line_controls(BinaryReader& r) {
  const std::uint8_t marker = TRY(r.read_byte());
  // The fixed marker shows that the reading is still in step with the file.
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
    case 1: {
      std::string path = TRY(r.read_string());
      line.kind = core::TextureLine{engine::SharedTexture(), std::move(path)};
      break;
    }
    case 2: {
      auto text = TRY(read_anim<std::string>(r, true));
      line.kind = core::TextLine{std::move(text)};
      break;
    }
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
  // Reserved only as far as the rest of the file can hold notes of the smallest size.
  line.notes.reserve(
      static_cast<std::size_t>(std::min<std::uint64_t>(note_count, r.remaining() / MIN_NOTE_BYTES)));
  for (std::uint64_t i = 0; i < note_count; ++i) line.notes.push_back(TRY(read_binary_note(r)));
  line.color = TRY(read_anim<core::Color>(r, true));
  const std::uint64_t parent = TRY(r.read_uleb());
  if (parent > std::uint64_t{std::numeric_limits<std::uint32_t>::max()}) {
    return invalid(fmt::format("parent line {} does not exist", parent - 1));
  }
  if (parent > 0) line.parent = static_cast<std::uint32_t>(parent - 1);
  const std::uint8_t flags = TRY(r.read_byte());
  line.rotate_with_parent = (flags & 2) != 0;
  line.show_below = (flags & 1) != 0;
  // Has to follow the note loop, since the cache is built from the notes.
  line.cache = core::JudgeLineCache::create(line.notes);
  const std::uint8_t attach = TRY(r.read_byte());
  // Also stored plus one; 0 or a number past the last element attaches nothing and is no error.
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
  lines.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, r.remaining() / MIN_LINE_BYTES)));
  for (std::uint64_t i = 0; i < count; ++i) lines.push_back(TRY(read_binary_line(r)));
  process_lines(lines);
  core::ChartSettings settings;
  settings.alpha_extension = TRY(r.read_bool());
  settings.hold_partial_cover = TRY(r.read_bool());
  settings.aspect_scaled_line = TRY(r.read_bool());
  settings.line_length_factor = TRY(r.read_finite_f32("line length factor"));
  // No tempo is read from the file: one fixed entry of 60 beats a minute starts at 0, so a beat
  // lasts one second.
  return ParsedChart{offset, std::move(lines), core::BpmList({{0.0, 60.0}}), settings};
}

support::Result<core::ChartModel> read_binary_chart(BinaryReader& r) {
  return build_chart(TRY(read_binary_lines(r)), core::ChartExtra());
}

}  // namespace chart::parse
