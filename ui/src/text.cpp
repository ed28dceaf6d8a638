/*
 * Turns styled UTF-8 text into textured quads through FreeType and ICU. A painter owns up to two
 * open fonts and one RGBA texture that glyphs are rasterised into on demand. Drawing first obtains
 * a layout in pixels (split into font runs, then place glyphs), then makes sure each glyph is in
 * the texture, then emits quads in batches. Layout and placement share one scratch list of placed
 * glyphs, so its contents are those of the latest placement only. Growing the texture discards all
 * cached glyphs, so drawing resolves every glyph before it emits a quad.
 */
#include "ui/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>

#include "log/log.h"
#include "frame_cache.h"
#include "framework/atlas.h"
#include "framework/camera.h"
#include "framework/context.h"
#include "support/panic.h"
#include "support/utf8.h"

namespace ui {

namespace {

constexpr std::string_view kTarget = "quil::ui::text";
constexpr char32_t kEllipsis = U'\u2026';
// Starting side of the square glyph texture, capped by the atlas limit; drawing doubles it when a
// text does not fit.
constexpr std::uint32_t kInitialCacheSide = 2048;
// Empty texels kept around each glyph, so neighbours in the texture do not touch.
constexpr std::uint32_t kPad = 1;

struct Face {
  // FreeType reads from this buffer for as long as `face` is open and does not copy it, so it must
  // neither change nor be freed before FT_Done_Face.
  std::vector<std::uint8_t> bytes;
  FT_Face face = nullptr;
  float ascent = 0, descent = 0, line_gap = 0, units_per_em = 1;
  // The size last given to FreeType, in 1/64 pixel; -1 matches no real size, so the first glyph
  // sets it.
  FT_F26Dot6 current_size = -1;
  // Misses are kept too, as glyph 0, so a character the font lacks is looked up once.
  std::unordered_map<char32_t, std::uint32_t> glyph_ids;
  std::unordered_map<std::uint32_t, float> advances;  // font units

  std::uint32_t glyph(char32_t c) {
    auto it = glyph_ids.find(c);
    if (it != glyph_ids.end()) return it->second;
    const auto id = static_cast<std::uint32_t>(FT_Get_Char_Index(face, c));
    glyph_ids.emplace(c, id);
    return id;
  }
  // Advances are read unscaled, so one entry serves every text size; callers multiply by k(px). A
  // failed query is remembered as width 0.
  float advance(std::uint32_t id) {
    auto it = advances.find(id);
    if (it != advances.end()) return it->second;
    FT_Fixed a = 0;
    if (FT_Get_Advance(face, id, FT_LOAD_NO_SCALE, &a) != 0) a = 0;
    const auto v = static_cast<float>(a);
    advances.emplace(id, v);
    return v;
  }
  // Pixels per font unit at a text pixel size: px ÷ (ascent − descent).
  float k(float px) const { return px / (ascent - descent); }
};

// Texture coordinates are fractions of the current texture side; `left` and `top` are the bitmap's
// offsets from the pen and baseline in pixels. Entries with `drawable` false stand for blanks,
// failed loads and oversized glyphs, so these are not tried again on each draw.
struct CachedGlyph {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  float left = 0, top = 0, w = 0, h = 0;
  bool drawable = false;
};

// Packs the font into the top 8 bits, the glyph into the next 32 and the size into the low 24. The
// fields do not overlap, so XOR merely joins them: font 1, glyph 5, size 1280 gives (1 << 56) + (5
// << 24) + 1280. `ensure` clamps the size to 24 bits, so the mask drops nothing.
std::uint64_t glyph_key(std::uint8_t font, std::uint32_t glyph, FT_F26Dot6 size) {
  return (static_cast<std::uint64_t>(font) << 56) ^ (static_cast<std::uint64_t>(glyph) << 24) ^
         static_cast<std::uint64_t>(size & 0xFFFFFF);
}

// Never destroyed: a painter freed at thread exit would make GL calls after the window's
// context is gone.
thread_local PainterSlot* t_bold_slot = new PainterSlot;
thread_local PainterSlot* t_hud_slot = new PainterSlot;

// White space that never forces the fallback font in `layout` and does not count towards a
// segment's visible width in `place`.
bool is_layout_space(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n'; }

struct LaidOutText {
  Rect rect;
  std::vector<PlacedGlyph> placed;
};
constexpr std::size_t kCachedLayouts = 1024;

}  // namespace

struct TextPainter::Impl {
  FT_Library library = nullptr;
  std::vector<Face> faces;
  framework::Texture2D texture;
  std::uint32_t side = 0, max_side = 0;
  // Shelf packing: glyphs go left to right from shelf_x on a row whose top is shelf_y; shelf_h is
  // the tallest glyph of that row and decides where the next row starts.
  std::uint32_t shelf_x = kPad, shelf_y = kPad, shelf_h = 0;
  std::unordered_map<std::uint64_t, CachedGlyph> glyphs;
  std::vector<std::uint8_t> staging;
  // Counts glyphs too large for even the biggest texture; only the first one is logged.
  std::uint64_t oversized = 0;
  icu::BreakIterator* line_breaker = nullptr;
  icu::BreakIterator* char_breaker = nullptr;
  // Scratch output of `place`, overwritten by each call. `layout` leaves its result here for
  // draw_with to copy into `layouts`.
  std::vector<PlacedGlyph> placed;
  std::vector<Vertex> quad_vertices;
  std::vector<std::uint16_t> quad_indices;
  // Labels are drawn again every frame: their boxes and placed glyphs, kept by text, size,
  // drawing width and switches.
  detail::FrameCache<LaidOutText> layouts{kCachedLayouts};
  std::string layout_key;
  // Points into `glyphs`. Unordered map entries stay put when others are added, but make_texture
  // clears the map and leaves such pointers dangling.
  std::vector<const CachedGlyph*> glyph_refs;

  // Faces close before the library that made them, and this body runs before the members are
  // destroyed, so each face's font bytes are still there. It also cleans up after a `create` that
  // failed halfway, hence the null checks.
  ~Impl() {
    delete line_breaker;
    delete char_breaker;
    if (texture.raw.texture != 0 && framework::has_global_context())
      texture.raw.destroy(framework::get_quad_context());
    for (Face& f : faces)
      if (f.face) FT_Done_Face(f.face);
    if (library) FT_Done_FreeType(library);
  }

  // Starts an empty cache of side `s`. The old texture is destroyed at once, so any queued drawing
  // that uses it must be flushed first. Cached glyphs hold coordinates in the old texture and have
  // to go with it.
  void make_texture(std::uint32_t s) {
    window::GraphicsContext& ctx = framework::get_quad_context();
    if (texture.raw.texture != 0) texture.raw.destroy(ctx);
    side = s;
    std::vector<std::uint8_t> zero(static_cast<std::size_t>(s) * s * 4, 0);
    texture = framework::Texture2D{
        window::Texture::from_rgba8(ctx, static_cast<std::uint16_t>(s), static_cast<std::uint16_t>(s), zero)};
    QUIL_DEBUG(kTarget, "creating cache texture: {}x{}", s, s);
    glyphs.clear();
    shelf_x = kPad;
    shelf_y = kPad;
    shelf_h = 0;
  }

  enum class Fit { Ok, Full };
  // Rasterises a glyph into the cache; Full when the texture has no room for it.
  Fit ensure(std::uint8_t font, std::uint32_t glyph, float px, const CachedGlyph*& out) {
    Face& f = faces[font];
    // k(px) makes ascent minus descent equal `px`, while FreeType wants pixels per em. With ascent
    // 900, descent -300, 1000 units per em and px 24, k is 0.02, ppem is 20 and the size is 20 *
    // 64 = 1280.
    const float ppem = f.k(px) * f.units_per_em;
    const FT_F26Dot6 size = std::clamp<FT_F26Dot6>(std::lround(ppem * 64), 1, 0xFFFFFF);
    const std::uint64_t key = glyph_key(font, glyph, size);
    if (auto it = glyphs.find(key); it != glyphs.end()) {
      out = &it->second;
      return Fit::Ok;
    }
    CachedGlyph g;
    // At 72 dpi a point is a pixel, so `size` is passed as it is. A failed call leaves
    // current_size alone and the next glyph tries again.
    if (f.current_size != size) {
      if (FT_Set_Char_Size(f.face, 0, size, 72, 72) == 0) f.current_size = size;
    }
    // Without hinting the outline scales linearly, in step with the unscaled advances used for
    // placement.
    if (FT_Load_Glyph(f.face, glyph, FT_LOAD_NO_HINTING) == 0 &&
        FT_Render_Glyph(f.face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
      const FT_Bitmap& bm = f.face->glyph->bitmap;
      const std::uint32_t w = bm.width, h = bm.rows;
      // An empty bitmap, as for a space, takes no room in the texture and is stored below as not
      // drawable.
      if (w > 0 && h > 0) {
        // Growing could never make room for this glyph, so it is recorded as not drawable instead
        // of reporting Full.
        if (w + 2 * kPad > max_side || h + 2 * kPad > max_side) {
          if (oversized++ == 0)
            QUIL_WARN(kTarget, "glyph {} of {}x{} pixels is larger than the glyph cache", glyph, w, h);
        } else {
          // Opens a new row when the glyph and its padding would cross the right edge: with side
          // 2048 and shelf_x 2040, a width of 10 needs 2051.
          if (shelf_x + w + kPad > side) {
            shelf_y += shelf_h + kPad;
            shelf_x = kPad;
            shelf_h = 0;
          }
          // Nothing is stored for the glyph here, so the caller can ask again after make_texture
          // has reset the shelves.
          if (shelf_y + h + kPad > side) return Fit::Full;
          staging.resize(static_cast<std::size_t>(w) * h * 4);
          for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) {
              // Stays transparent for pixel modes other than the two below. In the one-bit mode
              // the leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
              std::uint8_t cov = 0;
              const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
              if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
                cov = row[x];
              else if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                cov = ((row[x / 8] >> (7 - x % 8)) & 1) ? 255 : 0;
              std::uint8_t* p = &staging[(static_cast<std::size_t>(y) * w + x) * 4];
              // White with coverage in alpha, so the vertex colour alone tints the glyph and one
              // entry serves all colours.
              p[0] = p[1] = p[2] = 255;
              p[3] = cov;
            }
          texture.raw.update_texture_part(framework::get_quad_context(), static_cast<std::int32_t>(shelf_x),
                                          static_cast<std::int32_t>(shelf_y), static_cast<std::int32_t>(w),
                                          static_cast<std::int32_t>(h), staging);
          const float s = static_cast<float>(side);
          g = {static_cast<float>(shelf_x) / s,
               static_cast<float>(shelf_y) / s,
               static_cast<float>(shelf_x + w) / s,
               static_cast<float>(shelf_y + h) / s,
               static_cast<float>(f.face->glyph->bitmap_left),
               static_cast<float>(f.face->glyph->bitmap_top),
               static_cast<float>(w),
               static_cast<float>(h),
               true};
          shelf_x += w + kPad;
          shelf_h = std::max(shelf_h, h);
        }
      }
    }
    // Stored even when loading failed, with `drawable` still false.
    out = &glyphs.emplace(key, g).first->second;
    return Fit::Ok;
  }

  // Places the sections' glyphs: left and top aligned, lines `line_height` apart, wrapped
  // at break opportunities within `bound` pixels when one is given.
  void place(const std::vector<TextSection>& sections, float px, std::optional<float> bound,
             bool break_anywhere) {
    placed.clear();
    // Line spacing and baselines come from the main font alone, so fallback glyphs share its
    // baseline. With ascent 900, descent -300, line gap 100 and px 24, lines are 26 pixels apart
    // and the first baseline is at 18.
    Face& main = faces[0];
    const float km = main.k(px);
    const float line_height = (main.ascent - main.descent + main.line_gap) * km;
    const float first_baseline = main.ascent * km;
    float pen = 0;
    int line = 0;
    // Puts one character at the pen. A newline moves the pen and adds no entry, so `placed` can be
    // shorter than the text. `byte` is an offset within section `s`, not within the joined text.
    auto put = [&](std::uint32_t s, std::uint32_t byte, char32_t c) {
      if (c == U'\n') {
        pen = 0;
        ++line;
        return;
      }
      const std::uint8_t font = sections[s].font;
      Face& f = faces[font];
      const std::uint32_t id = f.glyph(c);
      const float adv = f.advance(id) * f.k(px);
      placed.push_back({id, font, pen, first_baseline + static_cast<float>(line) * line_height, adv, byte, s,
                        c == U' ' || c == U'\t'});
      pen += adv;
    };
    // Without a bound only newlines start a line. A byte that does not decode is shown as U+FFFD
    // and skipped alone.
    if (!bound) {
      for (std::uint32_t s = 0; s < sections.size(); ++s) {
        const std::string& t = sections[s].text;
        for (std::size_t i = 0; i < t.size();) {
          const auto d = support::decode_utf8_at(t, i);
          put(s, static_cast<std::uint32_t>(i), d ? d->value : U'\uFFFD');
          i += d ? d->length : 1;
        }
      }
      return;
    }
    // Wrapping: the text of all sections as one, cut at the breaker's opportunities.
    std::string all;
    // Byte offset of each section in `all`, closed by the total length.
    std::vector<std::uint32_t> starts;
    for (const TextSection& s : sections) {
      starts.push_back(static_cast<std::uint32_t>(all.size()));
      all += s.text;
    }
    starts.push_back(static_cast<std::uint32_t>(all.size()));
    std::vector<std::int32_t> breaks;
    // Character breaks fall between whole user-perceived characters, so a base letter keeps its
    // combining marks.
    icu::BreakIterator* it = break_anywhere ? char_breaker : line_breaker;
    UErrorCode status = U_ZERO_ERROR;
    // Over a UTF-8 UText the breaker reports byte offsets, so its positions index `all` directly.
    UText* ut = utext_openUTF8(nullptr, all.data(), static_cast<std::int64_t>(all.size()), &status);
    if (it && U_SUCCESS(status)) {
      it->setText(ut, status);
      if (U_SUCCESS(status))
        for (std::int32_t b = it->first(); b != icu::BreakIterator::DONE; b = it->next()) breaks.push_back(b);
    }
    utext_close(ut);
    // Makes sure the last segment reaches the end. With no breaker or an ICU error the whole text
    // becomes one segment and wraps only at newlines.
    if (breaks.empty() || breaks.back() != static_cast<std::int32_t>(all.size()))
      breaks.push_back(static_cast<std::int32_t>(all.size()));
    std::uint32_t section = 0;
    // The section cursor only moves forward, so bytes must be asked for in rising order. Each
    // segment is walked twice, which is why the cursor returns to 0 after each walk.
    auto section_of = [&](std::uint32_t byte) {
      while (section + 1 < sections.size() && byte >= starts[section + 1]) ++section;
      return section;
    };
    std::size_t from = 0;
    for (std::int32_t b : breaks) {
      const auto to = static_cast<std::size_t>(b);
      // Skips the break at offset 0, which would give an empty segment.
      if (to <= from) continue;
      // The segment's width without its trailing white space decides whether it fits.
      float width = 0, visible = 0;
      for (std::size_t i = from; i < to;) {
        const auto d = support::decode_utf8_at(all, i);
        const char32_t c = d ? d->value : U'\uFFFD';
        if (c != U'\n') {
          Face& f = faces[sections[section_of(static_cast<std::uint32_t>(i))].font];
          width += f.advance(f.glyph(c)) * f.k(px);
          // With 10-pixel advances, "foo " has width 40 but visible 30: at pen 60 it still fits a
          // bound of 90, and its space hangs past the edge.
          if (!is_layout_space(c)) visible = width;
        }
        i += d ? d->length : 1;
      }
      section = 0;
      // A segment already at the start of a line stays there even if it is wider than the bound;
      // moving it would only leave an empty line.
      if (pen > 0 && pen + visible > *bound) {
        pen = 0;
        ++line;
      }
      for (std::size_t i = from; i < to;) {
        const auto d = support::decode_utf8_at(all, i);
        const std::uint32_t s = section_of(static_cast<std::uint32_t>(i));
        put(s, static_cast<std::uint32_t>(i) - starts[s], d ? d->value : U'\uFFFD');
        i += d ? d->length : 1;
      }
      section = 0;
      from = to;
    }
  }
};

TextPainter::TextPainter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
TextPainter::TextPainter(TextPainter&&) noexcept = default;
TextPainter& TextPainter::operator=(TextPainter&&) noexcept = default;
// Defaulted here, where Impl is complete, as unique_ptr needs its destructor. A moved-from painter
// has no Impl and its methods must not be called.
TextPainter::~TextPainter() = default;

namespace {

// The one test of a font's bytes: face 0 opens and is scalable with vertical metrics.
// Leaves the face open in `face` when it passes (and when it fails after opening, for the
// owner to close).
support::Result<void> open_usable_face(FT_Library library, std::span<const std::uint8_t> bytes, bool main,
                                       FT_Face* face) {
  *face = nullptr;
  if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, face) != 0) {
    *face = nullptr;
    return std::unexpected(
        framework::FontError{main ? "the main font cannot be read" : "the fallback font cannot be read"}
            .to_error());
  }
  // Face::k divides by ascent minus descent, so a zero or negative height is refused here.
  if (!FT_IS_SCALABLE(*face) || (*face)->ascender - (*face)->descender <= 0)
    return std::unexpected(framework::FontError{"the font has no usable vertical metrics"}.to_error());
  return {};
}

}  // namespace

// Runs the same test as `create` with a library of its own, closed before returning, so it needs
// no graphics context. Errors are worded for the main font.
support::Result<void> check_font(std::span<const std::uint8_t> bytes) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return support::fail("failed to start FreeType");
  FT_Face face = nullptr;
  auto usable = open_usable_face(library, bytes, true, &face);
  if (face) FT_Done_Face(face);
  FT_Done_FreeType(library);
  return usable;
}

support::Result<TextPainter> TextPainter::create(std::vector<std::uint8_t> main_font,
                                                 std::optional<std::vector<std::uint8_t>> fallback_font) {
  auto impl = std::make_unique<Impl>();
  if (FT_Init_FreeType(&impl->library) != 0) return support::fail("failed to start FreeType");
  // Sized before any face opens. Index 0 is the main font and 1 the fallback, the same numbers
  // that TextSection::font carries.
  impl->faces.resize(fallback_font ? 2 : 1);
  impl->faces[0].bytes = std::move(main_font);
  if (fallback_font) impl->faces[1].bytes = std::move(*fallback_font);
  for (std::size_t i = 0; i < impl->faces.size(); ++i) {
    Face& f = impl->faces[i];
    // On failure the early return destroys `impl`, which closes whatever was opened.
    if (auto usable = open_usable_face(impl->library, f.bytes, i == 0, &f.face); !usable)
      return std::unexpected(std::move(usable).error());
    f.ascent = f.face->ascender;
    f.descent = f.face->descender;
    // FreeType's height is the baseline distance, so the gap is what remains: 1300 - (900 + 300) =
    // 100. A negative remainder counts as no gap.
    f.line_gap = std::max(0.0f, static_cast<float>(f.face->height) - (f.ascent - f.descent));
    f.units_per_em = f.face->units_per_EM > 0 ? f.face->units_per_EM : 1000.0f;
  }
  UErrorCode status = U_ZERO_ERROR;
  impl->line_breaker = icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status);
  // ICU calls do nothing when handed a failed status, so it is reset to give the second breaker
  // its own chance.
  status = U_ZERO_ERROR;
  impl->char_breaker = icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status);
  impl->max_side = framework::atlas_side_limit();
  impl->make_texture(std::min(impl->max_side, kInitialCacheSide));
  return TextPainter(std::move(impl));
}

bool TextPainter::has_fallback() const { return impl_->faces.size() > 1; }
// Glyph 0 is the font's missing glyph. An index with no font gives false, so asking about an
// absent fallback is allowed.
bool TextPainter::has_glyph(std::uint8_t font, char32_t c) const {
  return font < impl_->faces.size() && impl_->faces[font].glyph(c) != 0;
}
// Names the texture in use now; a later draw that grows the cache destroys it and makes another.
Texture2D TextPainter::cache_texture() const { return impl_->texture; }
std::uint64_t TextPainter::oversized_glyphs() const { return impl_->oversized; }

// ---- Painter slots ---------------------------------------------------------------------

PainterSlot::Borrow::Borrow(PainterSlot& slot) : slot_(&slot) {
  if (slot.borrowed_) support::panic("text painter slot already borrowed");
  slot.borrowed_ = true;
}

PainterSlot& bold_painter_slot() { return *t_bold_slot; }
PainterSlot& hud_painter_slot() { return *t_hud_slot; }
// The slots are thread-local, so a painter is installed for the calling thread only.
void install_bold_painter(TextPainter painter) { t_bold_slot->install(std::move(painter)); }
void install_hud_painter(TextPainter painter) { t_hud_slot->install(std::move(painter)); }

// ---- Layout ----------------------------------------------------------------------------

TextLayout DrawText::layout(TextPainter& painter) const {
  TextPainter::Impl& p = *painter.impl_;
  const float width = current_drawing_width();
  // Text size scales with the drawing width: size 0.5 at width 1000 gives 20 pixels.
  const float px = size_ * 0.04f * width;
  std::string repaired;
  const std::string* text = &text_;
  // After this repair every decode of `*text` succeeds, which the run splitting below relies on
  // when it dereferences `d` unchecked.
  if (!support::is_valid_utf8(text_)) {
    repaired = support::utf8_lossy(text_);
    text = &repaired;
  }
  TextLayout out;
  // Runs of the main font and of the fallback font.
  if (!text->empty()) {
    if (p.faces.size() == 1) {
      out.sections.push_back({*text, 0, color_});
    } else {
      // Cuts a new run wherever the font changes. If the main font lacks only X, "abX c" becomes
      // "ab", "X" and " c", as blanks stay with the main font. A character neither font has goes
      // to the fallback.
      std::uint8_t kind = 0;
      std::size_t run = 0;
      for (std::size_t i = 0; i < text->size();) {
        const auto d = support::decode_utf8_at(*text, i);
        const char32_t c = d->value;
        const std::uint8_t k = is_layout_space(c) || p.faces[0].glyph(c) != 0 ? 0 : 1;
        if (i > 0 && k != kind) {
          out.sections.push_back({text->substr(run, i - run), kind, color_});
          run = i;
        }
        kind = k;
        i += d->length;
      }
      out.sections.push_back({text->substr(run), kind, color_});
    }
  }
  Face& main = p.faces[0];
  const float km = main.k(px);
  // Height of a one-line box: down to the baseline, or the full ascent-to-descent height, which is
  // `px` by definition of k.
  const float K = baseline_ ? main.ascent * km : px;
  // The drawing is 2 units wide, so a max width of 1 is half its pixels.
  const std::optional<float> bound =
      max_width_ ? std::optional<float>(*max_width_ * width / 2) : std::nullopt;
  if (!multiline_) {
    p.place(out.sections, px, std::nullopt, false);
    if (p.placed.empty()) {
      out.rect = {0, 0, 0, K};
      return out;
    }
    const PlacedGlyph& last = p.placed.back();
    const float e = last.x + last.advance;
    if (!bound || *bound >= e) {
      out.rect = {0, 0, e, K};
      return out;
    }
    const float ew = main.advance(main.glyph(kEllipsis)) * km;
    if (ew > *bound) {
      out.rect = {0, 0, 0, K};
      return out;
    }
    // Keeps the glyphs that end within the space left of the ellipsis. With bound 100, an ellipsis
    // of 12 and 10-pixel glyphs, room is 88, eight glyphs stay and the box is 92 wide. The binary
    // search relies on right edges rising along the line.
    const float room = *bound - ew;
    const auto it = std::partition_point(p.placed.begin(), p.placed.end(),
                                         [&](const PlacedGlyph& g) { return g.x + g.advance <= room; });
    const auto n = static_cast<std::size_t>(it - p.placed.begin());
    std::string kept;
    float w = 0;
    if (n > 0) {
      const PlacedGlyph& g = p.placed[n - 1];
      w = g.x + g.advance;
      // The characters of the first n glyphs, so the drawing matches the width measured.
      for (std::uint32_t s = 0; s < g.section; ++s) kept += out.sections[s].text;
      const std::string& st = out.sections[g.section].text;
      const auto d = support::decode_utf8_at(st, g.byte);
      kept += st.substr(0, g.byte + (d ? d->length : 1));
    }
    out.sections = {{std::move(kept), 0, color_}, {"\u2026", 0, color_}};
    p.place(out.sections, px, std::nullopt, false);  // what draw_with then shows
    out.rect = {0, 0, w + ew, K};
    return out;
  }
  p.place(out.sections, px, bound, break_anywhere_);
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool first = true;
  for (std::size_t i = 0; i < p.placed.size(); ++i) {
    const PlacedGlyph& g = p.placed[i];
    // Blanks that end a line hang past the bound and do not widen the box.
    if (g.blank && (i + 1 == p.placed.size() || p.placed[i + 1].baseline != g.baseline)) continue;
    const Face& f = p.faces[g.font];
    const float kf = f.k(px);
    // The box uses the font's ascent and descent, not the glyph's ink, so its height does not
    // depend on which letters occur. Descent is negative, which puts gy1 below the baseline.
    const float gx0 = g.x, gx1 = g.x + g.advance, gy0 = g.baseline - f.ascent * kf,
                gy1 = g.baseline - f.descent * kf;
    if (first) {
      x0 = gx0, x1 = gx1, y0 = gy0, y1 = gy1;
      first = false;
    } else {
      x0 = std::min(x0, gx0), x1 = std::max(x1, gx1), y0 = std::min(y0, gy0), y1 = std::max(y1, gy1);
    }
  }
  // Leading newlines place no glyph, so y0 starts below them; each adds three scaled line gaps to
  // the height instead.
  std::size_t leading = 0;
  while (leading < text->size() && (*text)[leading] == '\n') ++leading;
  float h = (y1 - y0) + static_cast<float>(leading) * 3 * main.line_gap * km;
  // Descent is negative, so this shortens the box to end at the last baseline.
  if (baseline_) h += main.descent * km;
  out.rect = {x0, y0, x1 - x0, h};
  return out;
}

Rect DrawText::to_ui(const Rect& px) const {
  const float e2 = 2 / current_drawing_width();
  const float w = px.w * e2, h = px.h * e2;
  return {pos_.x - px.x * e2 - w * anchor_.x, pos_.y - px.y * e2 - h * anchor_.y, w, h};
}

// Lays the text out anew on each call; only draw_with uses the layout cache.
Rect DrawText::measure_with(TextPainter& painter) { return to_ui(layout(painter).rect); }

Rect DrawText::draw_with(TextPainter& painter) {
  TextPainter::Impl& p = *painter.impl_;
  const float width = current_drawing_width();
  // What `layout` places depends on the text, the size, the drawing width and the switches
  // only.
  std::string& key = p.layout_key;
  key.clear();
  // Whatever changes the layout must be part of this key, or a stale layout is drawn. An absent
  // max width is written as 0 and told apart by its flag below. Colour is left out because placed
  // glyphs carry none.
  for (const float v : {width, size_, max_width_.value_or(0.0f)}) detail::append_key(key, v);
  for (const bool b : {max_width_.has_value(), baseline_, multiline_, break_anywhere_})
    key.push_back(b ? '1' : '0');
  key.append(text_);
  const LaidOutText* laid = p.layouts.find(key);
  if (!laid) {
    const TextLayout fresh = layout(painter);
    laid = &p.layouts.insert(key, LaidOutText{fresh.rect, p.placed});
  }
  // Refers into the cache entry, so no other layout may be inserted before the drawing below is
  // done.
  const std::vector<PlacedGlyph>& placed = laid->placed;
  const Rect r = to_ui(laid->rect);
  const float px = size_ * 0.04f * width;
  const float e2 = 2 / width;
  // Glyphs wholly beyond a wrapping bound are not shown.
  const float limit =
      multiline_ && max_width_ ? *max_width_ * width / 2 : std::numeric_limits<float>::infinity();
  // Applied right to left: transform_ acts on pixel positions, then they are scaled and moved to
  // `r`, then the Ui's transform follows.
  const Mat3 m = ui_->transform * Mat3{{e2, 0, r.x, 0, e2, r.y, 0, 0, 1}} * transform_;

  // Every glyph in the cache first; a full cache is flushed once, grown and filled again.
  std::vector<const CachedGlyph*>& cached = p.glyph_refs;
  cached.assign(placed.size(), nullptr);
  bool grown = false;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const PlacedGlyph& g = placed[i];
    if (p.ensure(g.font, g.glyph, px, cached[i]) == TextPainter::Impl::Fit::Ok) continue;
    if (grown) {
      cached[i] = nullptr;  // not even a fresh cache holds this text: the rest is left out
      continue;
    }
    grown = true;
    // Geometry already queued may use the old texture, so it has to be drawn before make_texture
    // destroys it.
    framework::get_internal_gl().flush();
    // At the largest side this makes an equally large but empty texture, which still helps by
    // dropping glyphs of other texts.
    p.make_texture(std::min(p.max_side, p.side * 2));
    // Wraps to 0 at the loop's increment. The pointers gathered so far dangle after the clear, so
    // each glyph is fetched again.
    i = static_cast<std::size_t>(-1);
  }

  p.quad_vertices.clear();
  p.quad_indices.clear();
  const framework::ColorBytes cb = framework::to_bytes({color_.r, color_.g, color_.b, color_.a * ui_->alpha});
  framework::QuadGl& gl = framework::get_context().quad_gl;
  auto flush = [&] {
    if (p.quad_vertices.empty()) return;
    gl.texture(p.texture.raw);
    gl.draw_mode(framework::DrawMode::Triangles);
    gl.geometry(std::span<const Vertex>(p.quad_vertices), p.quad_indices);
    p.quad_vertices.clear();
    p.quad_indices.clear();
  };
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const CachedGlyph* c = cached[i];
    if (!c || !c->drawable) continue;
    const PlacedGlyph& g = placed[i];
    if (g.x >= limit) continue;
    // `top` is measured upwards while y runs down: baseline 18, top 14 and height 16 span y from 4
    // to 20.
    const float x0 = g.x + c->left, y0 = g.baseline - c->top, x1 = x0 + c->w, y1 = y0 + c->h;
    const auto base = static_cast<std::uint16_t>(p.quad_vertices.size());
    auto vert = [&](float x, float y, float u, float v) {
      const Vec2 q = m.map_point({x, y});
      p.quad_vertices.push_back({{q.x, q.y, 0}, {u, v}, {cb.r, cb.g, cb.b, cb.a}});
    };
    vert(x0, y0, c->u0, c->v0);
    vert(x1, y0, c->u1, c->v0);
    vert(x0, y1, c->u0, c->v1);
    vert(x1, y1, c->u1, c->v1);
    // Two triangles sharing the diagonal from top left to bottom right; with base 4 the indices
    // are 4, 6, 7 and 4, 5, 7.
    for (std::uint16_t k : {0, 2, 3, 0, 1, 3}) p.quad_indices.push_back(static_cast<std::uint16_t>(base + k));
    // Sends a batch every 1000 glyphs, which keeps `base` well inside 16 bits.
    if (p.quad_vertices.size() >= 4000) flush();
  }
  flush();
  return r;
}

// The borrow lasts for the whole draw, so borrowing the same slot again meanwhile panics. An empty
// slot falls back to the Ui's own painter.
Rect DrawText::draw_using(PainterSlot& slot) {
  PainterSlot::Borrow b = slot.borrow();
  TextPainter* painter = b.get();
  return draw_with(painter ? *painter : *ui_->text_painter);
}

Rect DrawText::measure_using(PainterSlot& slot) {
  PainterSlot::Borrow b = slot.borrow();
  TextPainter* painter = b.get();
  return measure_with(painter ? *painter : *ui_->text_painter);
}

}  // namespace ui
