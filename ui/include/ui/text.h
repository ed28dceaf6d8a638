#pragma once
// Text layout and drawing: a painter over a main font and an optional fallback font with
// one RGBA glyph-cache texture, and the per-text builder `DrawText`. A text of size s is
// laid out at s × 0.04 × W pixels, W the current drawing width.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ui.h"
#include "support/error.h"

namespace ui {

using engine::current_drawing_width;

// One glyph placed by a layout, in layout pixels (origin at the layout's top-left).
struct PlacedGlyph {
  std::uint32_t glyph = 0;
  std::uint8_t font = 0;
  float x = 0;         // pen position
  float baseline = 0;  // y of the baseline
  float advance = 0;
  std::uint32_t byte = 0;  // offset of its character in the section text
  std::uint32_t section = 0;
  bool blank = false;  // a space or tab
};

struct TextSection {
  std::string text;
  std::uint8_t font = 0;
  Color color;
};

struct TextLayout {
  std::vector<TextSection> sections;
  Rect rect;  // pixels, relative to the layout origin
};

// Whether TextPainter::create would take `bytes` as its main font: face 0 opens and is
// scalable with usable vertical metrics; the same error otherwise. Needs no graphics
// context, so workers may check downloaded fonts.
support::Result<void> check_font(std::span<const std::uint8_t> bytes);

class TextPainter {
 public:
  // Fonts as TrueType/OpenType bytes (kept by the painter). Needs the graphics context:
  // the cache texture is made here.
  static support::Result<TextPainter> create(std::vector<std::uint8_t> main_font,
                                             std::optional<std::vector<std::uint8_t>> fallback_font);
  TextPainter(TextPainter&&) noexcept;
  TextPainter& operator=(TextPainter&&) noexcept;
  ~TextPainter();

  bool has_fallback() const;
  // Whether the font has a glyph for the character (its glyph id is not 0).
  bool has_glyph(std::uint8_t font, char32_t c) const;
  Texture2D cache_texture() const;
  // Glyphs larger than the largest cache texture are left out, once warned about.
  std::uint64_t oversized_glyphs() const;

  struct Impl;

 private:
  friend class DrawText;
  explicit TextPainter(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// A per-thread slot holding an optional painter, borrowed exclusively while one text uses
// it. A second borrow while one is open is a programming error and panics.
class PainterSlot {
 public:
  class Borrow {
   public:
    explicit Borrow(PainterSlot& slot);
    ~Borrow() { slot_->borrowed_ = false; }
    Borrow(const Borrow&) = delete;
    Borrow& operator=(const Borrow&) = delete;
    TextPainter* get() const { return slot_->painter_ ? &*slot_->painter_ : nullptr; }

   private:
    PainterSlot* slot_;
  };
  Borrow borrow() { return Borrow(*this); }
  void install(TextPainter painter) { painter_.emplace(std::move(painter)); }
  void clear() { painter_.reset(); }
  bool empty() const { return !painter_; }

 private:
  std::optional<TextPainter> painter_;
  bool borrowed_ = false;
};

// The bold painter (dialog titles, the results screen) and the HUD painter (play), empty
// until the application installs one; window thread only.
PainterSlot& bold_painter_slot();
PainterSlot& hud_painter_slot();
void install_bold_painter(TextPainter painter);
void install_hud_painter(TextPainter painter);

class DrawText {
 public:
  DrawText(Ui& ui, std::string text) : ui_(&ui), text_(std::move(text)) {}

  DrawText& pos(float x, float y) {
    pos_ = {x, y};
    return *this;
  }
  DrawText& anchor(float x, float y) {
    anchor_ = {x, y};
    return *this;
  }
  DrawText& size(float s) {
    size_ = s;
    return *this;
  }
  DrawText& color(Color c) {
    color_ = c;
    return *this;
  }
  DrawText& max_width(std::optional<float> w) {
    max_width_ = w;
    return *this;
  }
  DrawText& transform(const Mat3& m) {
    transform_ = m;
    return *this;
  }
  DrawText& baseline(bool on) {
    baseline_ = on;
    return *this;
  }
  DrawText& multiline(bool on) {
    multiline_ = on;
    return *this;
  }
  DrawText& break_anywhere(bool on) {
    break_anywhere_ = on;
    return *this;
  }

  // The rectangle in local UI units; draws nothing.
  Rect measure() { return measure_with(*ui_->text_painter); }
  Rect measure_with(TextPainter& painter);
  Rect draw() { return draw_with(*ui_->text_painter); }
  Rect draw_with(TextPainter& painter);
  // With the slot's painter when it holds one, else the Ui's.
  Rect draw_using(PainterSlot& slot);
  Rect measure_using(PainterSlot& slot);

  TextLayout layout(TextPainter& painter) const;
  const std::string& text() const { return text_; }

 private:
  Rect to_ui(const Rect& px) const;
  Ui* ui_;
  std::string text_;
  Vec2 pos_{0, 0};
  Vec2 anchor_{0, 0};
  Color color_ = WHITE;
  float size_ = 1.0f;
  std::optional<float> max_width_;
  Mat3 transform_;
  bool baseline_ = true;
  bool multiline_ = false;
  bool break_anywhere_ = false;
};

}  // namespace ui
