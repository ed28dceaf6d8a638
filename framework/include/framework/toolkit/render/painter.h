#pragma once
// The widget toolkit's painter: each window records paint commands during the frame, and
// the commands of all windows become one list of draw calls after the application drew.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "framework/color.h"
#include "framework/font.h"
#include "framework/math.h"
#include "framework/texture.h"
#include "framework/toolkit.h"
#include "framework/toolkit/style.h"

namespace framework::toolkit {

// Rectangles are x, y, w, h in logical pixels, uv rectangles fractions of the atlas.
namespace cmd {
struct Glyph {
  Rect dest;
  Rect uv;
  Color color;
};
struct Rectangle {
  std::optional<Color> fill;
  std::optional<Color> outline;
  Rect rect;
  Rect uv;  // of the white sprite
};
struct Sprite {
  std::optional<EdgeInsets> margins;     // nine-slice margins in pixels
  std::optional<EdgeInsets> margins_uv;  // the same over the atlas width and height
  Rect dest;
  Rect uv;
  Color tint;
};
struct Triangle {
  Rect uv;  // its u and v serve all three vertices
  Color color;
  Vec2 a, b, c;
};
struct Line {
  Rect uv;
  Color color;
  Vec2 start, end;
};
struct RawTexture {
  Rect dest;
  Texture2D texture;
};
struct Clip {
  std::optional<Rect> rect;  // physical pixels
};
}  // namespace cmd

using PaintCommand = std::variant<cmd::Glyph, cmd::Rectangle, cmd::Sprite, cmd::Triangle, cmd::Line,
                                  cmd::RawTexture, cmd::Clip>;

// The command moved by (dx, dy). A clip rectangle holds physical pixels, so its move is
// scaled by `clip_scale` (the DPI scale) to stay over the same logical area.
PaintCommand offset(const PaintCommand& command, float dx, float dy, float clip_scale = 1.0f);

// Appends the command's geometry to the last call of the list, opening calls as a texture
// or clip change or the capacity of a call asks. A new call takes the storage of the last
// call of `spare`, when there is one.
void push_command(std::vector<UiDrawCall>& list, const PaintCommand& command,
                  std::vector<UiDrawCall>* spare = nullptr);
void add_quad(UiDrawCall& call, Rect rect, Rect uv, Color color);
void add_line(UiDrawCall& call, float x1, float y1, float x2, float y2, float thickness, Rect uv,
              Color color);

// Limits of one atlas call: a command opens a new call unless its reserve still fits.
inline constexpr std::size_t CALL_VERTEX_LIMIT = 7999;
inline constexpr std::size_t CALL_INDEX_LIMIT = 3999;

// What a widget shows: a text or a texture.
using ElementContent = std::variant<std::string_view, Texture2D>;

struct TextResult {
  bool found = false;  // whether the last glyph was found
  float advance = 0;   // its advance, or the pen's start for an empty text
};

// True when the rectangles overlap or touch.
bool meets(const Rect& clip, const Rect& r);

class Painter {
 public:
  explicit Painter(std::shared_ptr<SharedAtlas> atlas);

  void draw_line(float x1, float y1, float x2, float y2, Color color);
  void draw_rect(Rect rect, std::optional<Color> outline, Color fill);
  void draw_rect_fill_outline(Rect rect, Color outline, Color fill);
  void draw_rect_outline(Rect rect, Color outline, std::optional<Color> fill);
  void draw_sprite(Rect rect, SpriteId sprite, Color tint, std::optional<EdgeInsets> margins);
  void draw_raw_texture(Rect rect, Texture2D texture);
  // y is the baseline. Returns whether the glyph was found, and its advance.
  TextResult draw_glyph(char32_t character, float x, float y, Color color, Font& font, std::uint16_t size);
  TextResult draw_text(std::string_view text, float x, float y, std::optional<Color> color, Font& font,
                       std::uint16_t size);
  TextResult draw_text_colored(std::string_view text, float x, float y, Color color, Font& font,
                               std::uint16_t size);
  void clip(std::optional<Rect> rect);
  void clip_rect(Rect rect) { clip(std::optional(rect)); }
  void push_command(PaintCommand command) { commands_.push_back(std::move(command)); }

  Vec2 element_size(const WidgetStyle& style, const ElementContent& content);
  void draw_element_background(const WidgetStyle& style, Rect rect, ElementFlags flags);
  void draw_element_content(const WidgetStyle& style, Rect rect, const ElementContent& content,
                            ElementFlags flags);
  void draw_label(const WidgetStyle& style, float x, float y, std::string_view text, ElementFlags flags);

  // Text dimensions at the style's size, the glyphs cached at that size × the DPI scale.
  TextDimensions measure(std::string_view text, const WidgetStyle& style);

  const std::vector<PaintCommand>& commands() const { return commands_; }
  const std::optional<Rect>& current_clip() const { return clip_; }
  // Forgets the frame's commands and clip, keeping the storage.
  void reset() {
    commands_.clear();
    clip_.reset();
  }
  // Sets the clip the painter tests against without recording a command: a child window
  // starts under its parent's clip, which the parent already recorded.
  void reset_clip(std::optional<Rect> rect) { clip_ = rect; }
  // The DPI scale clip rectangles are recorded in; the toolkit sets it every frame.
  void set_dpi_scale(float scale) { dpi_scale_ = scale; }
  float dpi_scale() const { return dpi_scale_; }
  const std::shared_ptr<SharedAtlas>& atlas() const { return atlas_; }

 private:
  Rect white_uv() const;
  std::optional<Rect> uv_of(SpriteId id) const;

  std::vector<PaintCommand> commands_;
  std::shared_ptr<SharedAtlas> atlas_;
  std::optional<Rect> clip_;
  float dpi_scale_ = 1.0f;
};

}  // namespace framework::toolkit
