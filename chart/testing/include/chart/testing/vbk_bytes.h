#pragma once
// A writer of binary chart bytes for tests and benchmarks: each call appends one field in
// the file's encoding, so a fixture reads as the record it builds.

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace chart::testing {

struct VbkBytes {
  std::string bytes;

  VbkBytes& byte(std::uint8_t b) {
    bytes.push_back(static_cast<char>(b));
    return *this;
  }
  VbkBytes& raw(std::initializer_list<std::uint8_t> bs) {
    for (auto b : bs) byte(b);
    return *this;
  }
  VbkBytes& f32(float v) {
    const auto bits = std::bit_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) byte(static_cast<std::uint8_t>(bits >> (8 * i)));
    return *this;
  }
  VbkBytes& i32(std::int32_t v) { return f32(std::bit_cast<float>(v)); }
  VbkBytes& uleb(std::uint64_t v) {
    do {
      std::uint8_t b = v & 0x7F;
      v >>= 7;
      if (v != 0) b |= 0x80;
      byte(b);
    } while (v != 0);
    return *this;
  }
  VbkBytes& text(std::string_view s) {
    uleb(s.size());
    bytes.append(s);
    return *this;
  }

  // An anim of floats without a chain: tag 0 (none), tag 1 and no keyframes, or tag 2 with
  // (delta ms, value) keyframes, each with the static tween `easing`.
  VbkBytes& no_anim() { return byte(0); }
  VbkBytes& empty_anim() { return byte(1).byte(0); }
  VbkBytes& anim(std::initializer_list<std::pair<std::uint64_t, float>> keyframes, std::uint8_t easing = 2) {
    byte(2).uleb(keyframes.size());
    for (auto [delta, value] : keyframes) uleb(delta).f32(value).byte(easing);
    return byte(0);
  }
  // Six empty anims: an object without animation.
  VbkBytes& empty_object() {
    for (int i = 0; i < 6; ++i) empty_anim();
    return *this;
  }
  // A click, flick or drag note (kind 0, 2, 3) with no animation.
  VbkBytes& note(std::uint8_t kind, std::uint64_t delta, float height, bool above = true, bool fake = false) {
    empty_object().byte(kind).uleb(delta).f32(height).byte(0);
    return byte(above ? 1 : 0).byte(fake ? 1 : 0);
  }
  // A colour anim with one white keyframe.
  VbkBytes& white() { return byte(2).uleb(1).uleb(0).raw({255, 255, 255, 255}).byte(0).byte(0); }
  // What follows the notes of a line: colour, parent, flags, attachment, controls,
  // incline, z order.
  VbkBytes& line_tail(std::uint64_t parent = 0, std::uint8_t flags = 0, std::uint8_t attach = 0,
                      std::int32_t z = 0) {
    white().uleb(parent).byte(flags).byte(attach).byte(8);
    for (int i = 0; i < 5; ++i) empty_anim();
    return i32(z);
  }
  // The four settings that end the file.
  VbkBytes& settings(bool alpha_extension = false, bool hold_cover = false, bool aspect_scaled = false,
                     float line_length = 1.0f) {
    return byte(alpha_extension).byte(hold_cover).byte(aspect_scaled).f32(line_length);
  }
};

// A whole file: offset 0, one line without notes, the settings with `line_length`.
inline std::string one_line_vbk_chart(float line_length = 1.0f) {
  VbkBytes b;
  b.f32(0).uleb(1);
  b.empty_object();
  b.byte(0);
  b.anim({{0, 0.0f}});
  b.uleb(0);
  b.line_tail();
  b.settings(false, false, false, line_length);
  return b.bytes;
}

}  // namespace chart::testing
