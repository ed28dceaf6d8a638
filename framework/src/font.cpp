/*
 * Opens fonts with FreeType, turns characters into white sprites whose alpha holds the coverage,
 * and measures text from the stored metrics. A font keeps its own copy of the font bytes beside
 * the FreeType face and shares the atlas its sprites go to. Glyphs are keyed by character and
 * pixel size, and cache_glyph has to run for a pair before character may look it up, as
 * measure_text does. Mutable access to the atlas is exclusive and checked at run time.
 */
#include "framework/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <limits>

#include "framework/math.h"
#include "window/diagnostics.h"
#include "support/saturate.h"
#include "support/utf8.h"
#include "window/text.h"
#include "support/panic.h"

namespace framework {

namespace {

FT_Library library() {
  // One library for the window thread, kept for the life of the process.
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) support::panic("FreeType could not be initialised");
    return l;
  }();
  return lib;
}

// FreeType returns null when it was built without its message table; the number stands in then.
std::string ft_message(FT_Error e) {
  const char* s = FT_Error_String(e);
  return s ? s : fmt::format("FreeType error {}", e);
}

}  // namespace

SharedAtlas::Borrow::Borrow(SharedAtlas& s) : owner_(&s) {
  support::check(!s.borrowed_, "already mutably borrowed: BorrowError");
  s.borrowed_ = true;
}

// Rounds up, so 13 at a scale of 1.25 (16.25) gives 17.
std::uint16_t font_pixel_size(float font_size, float dpi_scale) {
  return support::saturating_cast<std::uint16_t>(std::ceil(font_size * dpi_scale));
}

struct Font::Face {
  std::vector<std::uint8_t> bytes;  // FreeType reads the font from here for its whole life
  FT_Face face = nullptr;
  // Runs before bytes is destroyed, so FreeType releases the face while the memory behind it still
  // exists.
  ~Face() {
    if (face) FT_Done_Face(face);
  }
};

Font::Font(std::unique_ptr<Face> face, std::shared_ptr<SharedAtlas> atlas)
    : face_(std::move(face)), atlas_(std::move(atlas)) {}
// The moves and the destructor are defined here because unique_ptr needs the complete Face to
// delete it.
Font::Font(Font&&) noexcept = default;
Font& Font::operator=(Font&&) noexcept = default;
Font::~Font() = default;

support::Result<Font> Font::load_from_bytes(std::shared_ptr<SharedAtlas> atlas,
                                            std::span<const std::uint8_t> bytes) {
  auto face = std::make_unique<Face>();
  face->bytes.assign(bytes.begin(), bytes.end());
  FT_Error e = FT_New_Memory_Face(library(), face->bytes.data(), static_cast<FT_Long>(face->bytes.size()), 0,
                                  &face->face);
  if (e != 0) {
    // Keeps ~Face from releasing a face that was never opened.
    face->face = nullptr;
    return std::unexpected(FontError{ft_message(e)}.to_error());
  }
  if (!FT_IS_SCALABLE(face->face))
    return std::unexpected(FontError{"the font has no scalable outlines"}.to_error());
  return Font(std::move(face), std::move(atlas));
}

void Font::cache_glyph(char32_t ch, std::uint16_t pixel_size) {
  if (characters_.contains(glyph_key(ch, pixel_size))) return;
  FT_Face f = face_->face;
  FT_UInt index = FT_Get_Char_Index(f, ch);  // 0 is the missing glyph
  Image img;
  CharacterInfo info;
  bool too_large = false;
  // Outlines only: an embedded bitmap strike may be one bit a pixel (or colour), which
  // the coverage copy below cannot read.
  if (pixel_size > 0 && FT_Set_Pixel_Sizes(f, 0, pixel_size) == 0 &&
      FT_Load_Glyph(f, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
    const FT_GlyphSlot g = f->glyph;
    // Loading sets the size the bitmap will have. One that no atlas can take is not
    // rendered: a small font can draw an outline thousands of ems wide, gigabytes of pixels.
    too_large = g->bitmap.width + 2 > Atlas::MAX_SIDE || g->bitmap.rows > Atlas::MAX_SIDE;
    if (too_large)
      window::log_to_stderr(fmt::format("font: a {}x{} glyph does not fit any atlas, skipped",
                                        g->bitmap.width, g->bitmap.rows));
    // A glyph skipped for its size still gets its metrics, so the text around it keeps its
    // spacing.
    if (too_large || FT_Render_Glyph(g, FT_RENDER_MODE_NORMAL) == 0) {
      const FT_Bitmap& bm = g->bitmap;
      if (!too_large) {
        img.width = static_cast<std::uint16_t>(bm.width);
        img.height = static_cast<std::uint16_t>(bm.rows);
        img.bytes.resize(std::size_t{img.width} * img.height * 4);
        for (unsigned r = 0; r < bm.rows; ++r)
          for (unsigned c = 0; c < bm.width; ++c) {
            std::uint8_t cov = bm.buffer[static_cast<std::ptrdiff_t>(r) * bm.pitch + c];
            std::uint8_t* p = &img.bytes[(std::size_t{r} * img.width + c) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = cov;
          }
      }
      info.offset_x = g->bitmap_left;
      // Height of the bitmap's bottom edge above the baseline: a top of 10 with 13 rows gives -3,
      // three pixels below it.
      info.offset_y = g->bitmap_top - static_cast<std::int32_t>(bm.rows);
      // The advance is 16.16 fixed point: 655360 becomes 10 pixels.
      info.advance = static_cast<float>(g->linearHoriAdvance) / 65536.0f;
    }
  }
  {
    auto atlas = atlas_->borrow_mut();
    info.sprite_id = atlas->new_unique_id();
    info.in_atlas = !too_large && atlas->cache_sprite(info.sprite_id, img);
  }
  // Stored even when loading or rendering failed, so the early return above stops a retry on later
  // calls.
  characters_[glyph_key(ch, pixel_size)] = info;
}

const CharacterInfo& Font::character(char32_t ch, std::uint16_t pixel_size) const {
  auto it = characters_.find(glyph_key(ch, pixel_size));
  if (it == characters_.end()) support::panic("no entry found for key");
  return it->second;
}

// Adds up the advances, without kerning, and takes the height from the lowest to the highest glyph
// edge; dividing by dpi undoes the scale applied to the pixel size. With sy 1 and dpi 2, a glyph
// with offset_y -3 and a sprite height of 10 spans -3 to 7, which gives a height of 5 and a top of
// 3.5.
TextDimensions Font::measure_text(std::string_view text, float font_size, float sx, float sy, float dpi) {
  std::uint16_t p = font_pixel_size(font_size, dpi);
  if (text.empty()) return {};
  float width = 0;
  float min_y = std::numeric_limits<float>::max();
  float max_y = -std::numeric_limits<float>::max();
  // Decoded in place: the widget toolkit measures its labels every frame.
  for (std::size_t i = 0; i < text.size();) {
    char32_t ch = 0xFFFD;  // a byte that starts no well-formed sequence
    std::size_t len = 1;
    if (auto s = support::decode_utf8_at(text, i)) {
      ch = s->value;
      len = s->length;
    }
    i += len;
    cache_glyph(ch, p);
    const CharacterInfo& info = character(ch, p);
    width += info.advance * sx;
    float gh = 0;
    // A glyph without a sprite in the atlas counts with height 0 but keeps its advance.
    if (auto r = atlas_->peek().get(info.sprite_id)) gh = r->h;
    min_y = std::min(min_y, static_cast<float>(info.offset_y) * sy);
    max_y = std::max(max_y, gh * sy + static_cast<float>(info.offset_y) * sy);
  }
  return {width / dpi, (max_y - min_y) / dpi, max_y / dpi};
}

float Font::ascent(float pixel_size) const {
  FT_Face f = face_->face;
  if (f->units_per_EM == 0) support::panic("the font has no horizontal line metrics");
  return static_cast<float>(f->ascender) * pixel_size / static_cast<float>(f->units_per_EM);
}

// Negative when the descender lies below the baseline: -200 in a 1000-unit em gives -4 at pixel
// size 20.
float Font::descent(float pixel_size) const {
  FT_Face f = face_->face;
  if (f->units_per_EM == 0) support::panic("the font has no horizontal line metrics");
  return static_cast<float>(f->descender) * pixel_size / static_cast<float>(f->units_per_EM);
}

}  // namespace framework
