#pragma once
// Fonts: TrueType faces rasterised on demand into a shared atlas, with a glyph cache and
// text measurement.

#include <cstdint>
#include <map>
#include <unordered_map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/atlas.h"
#include "support/error.h"

namespace framework {

// A font that cannot be parsed: the rasteriser's message. A failed load holds it as the
// payload of an InvalidData support::Error whose message is display().
struct FontError {
  std::string message;
  std::string display() const { return "FontError(" + message + ")"; }
  support::Error to_error() const {
    return support::Error(display(), support::ErrorKind::InvalidData).attach(*this);
  }
  bool operator==(const FontError&) const = default;
};

// An atlas shared by several fonts, refusing overlapping mutable use.
class SharedAtlas {
 public:
  explicit SharedAtlas(Atlas atlas) : atlas_(std::move(atlas)) {}

  class Borrow {
   public:
    explicit Borrow(SharedAtlas& s);
    ~Borrow() { owner_->borrowed_ = false; }
    Borrow(const Borrow&) = delete;
    Borrow& operator=(const Borrow&) = delete;
    Atlas* operator->() { return &owner_->atlas_; }
    Atlas& operator*() { return owner_->atlas_; }

   private:
    SharedAtlas* owner_;
  };

  Borrow borrow_mut() { return Borrow(*this); }
  // Read-only look-ups while no mutable borrow is open.
  const Atlas& peek() const { return atlas_; }

 private:
  Atlas atlas_;
  bool borrowed_ = false;
};

struct CharacterInfo {
  std::uint64_t sprite_id = 0;
  std::int32_t offset_x = 0;  // left bearing (xmin)
  std::int32_t offset_y = 0;  // bottom of the glyph relative to the baseline, upward positive
  float advance = 0;          // horizontal advance in pixels
  bool in_atlas = true;       // false when the atlas refused the glyph: it is not drawn
};

struct TextDimensions {
  float width = 0;
  float height = 0;
  float offset_y = 0;  // top of the text box to the baseline
};

// Logical font size to the pixel size of the glyph cache: ceil(size * dpi), clamped to u16.
std::uint16_t font_pixel_size(float font_size, float dpi_scale);

// One TrueType font rasterised on demand (FreeType, unhinted) into a shared atlas, with a
// glyph cache keyed by (character, pixel size).
class Font {
 public:
  static constexpr float REFERENCE_SCALE = 40.0f;

  static support::Result<Font> load_from_bytes(std::shared_ptr<SharedAtlas> atlas,
                                               std::span<const std::uint8_t> bytes);

  Font(Font&&) noexcept;
  Font& operator=(Font&&) noexcept;
  ~Font();

  void cache_glyph(char32_t character, std::uint16_t pixel_size);
  const CharacterInfo& character(char32_t character, std::uint16_t pixel_size) const;
  bool has_cached(char32_t character, std::uint16_t pixel_size) const {
    return characters_.contains(glyph_key(character, pixel_size));
  }
  // The cached glyph, or null: one look-up where has_cached and character take two.
  const CharacterInfo* find_cached(char32_t character, std::uint16_t pixel_size) const {
    const auto it = characters_.find(glyph_key(character, pixel_size));
    return it == characters_.end() ? nullptr : &it->second;
  }
  std::size_t cached_count() const { return characters_.size(); }

  // Width, height and baseline offset in logical pixels.
  TextDimensions measure_text(std::string_view text, float font_size, float scale_x, float scale_y,
                              float dpi_scale);

  float ascent(float pixel_size) const;
  float descent(float pixel_size) const;

  const std::shared_ptr<SharedAtlas>& atlas() const { return atlas_; }

 private:
  struct Face;
  Font(std::unique_ptr<Face> face, std::shared_ptr<SharedAtlas> atlas);

  std::unique_ptr<Face> face_;
  std::shared_ptr<SharedAtlas> atlas_;
  static std::uint64_t glyph_key(char32_t character, std::uint16_t pixel_size) {
    return (std::uint64_t{character} << 16) | pixel_size;
  }
  // Looked up for every glyph drawn; the order of the entries is never used.
  std::unordered_map<std::uint64_t, CharacterInfo> characters_;
};

}  // namespace framework
