#include "framework/toolkit/render/painter.h"

#include <cmath>

#include "support/utf8.h"

namespace framework::toolkit {

namespace {

bool inside(const Rect& clip, float x, float y) {
  return x >= clip.x && x < clip.x + clip.w && y >= clip.y && y < clip.y + clip.h;
}

Rect move(Rect r, float dx, float dy) { return {r.x + dx, r.y + dy, r.w, r.h}; }

// Equal clips share a call; a NaN never compares equal.
bool same_clip(const std::optional<Rect>& a, const std::optional<Rect>& b) {
  if (!a || !b) return !a && !b;
  return a->x == b->x && a->y == b->y && a->w == b->w && a->h == b->h;
}

UiDrawCall& open_call(std::vector<UiDrawCall>& list, std::vector<UiDrawCall>* spare,
                      std::optional<Texture2D> texture, std::optional<Rect> clip) {
  if (spare && !spare->empty()) {
    list.push_back(std::move(spare->back()));
    spare->pop_back();
  } else {
    list.emplace_back();
  }
  UiDrawCall& call = list.back();
  call.vertices.clear();
  call.indices.clear();
  call.texture = texture;
  call.clip = clip;
  return call;
}

void push_vertex(UiDrawCall& call, float x, float y, float u, float v, Color color) {
  call.vertices.push_back(UiVertex{{x, y, 0}, {u, v}, color});
}

std::uint16_t base_of(const UiDrawCall& call) { return static_cast<std::uint16_t>(call.vertices.size()); }

void add_sprite(UiDrawCall& call, const cmd::Sprite& s) {
  const EdgeInsets m = s.margins.value_or(EdgeInsets{});
  const EdgeInsets n = s.margins_uv.value_or(EdgeInsets{});
  const Rect& d = s.dest;
  const Rect& t = s.uv;
  const float xs[4] = {d.x, d.x + m.left, d.x + d.w - m.right, d.x + d.w};
  const float ys[4] = {d.y, d.y + m.top, d.y + d.h - m.bottom, d.y + d.h};
  const float us[4] = {t.x, t.x + n.left, t.x + t.w - n.right, t.x + t.w};
  const float vs[4] = {t.y, t.y + n.top, t.y + t.h - n.bottom, t.y + t.h};
  const std::uint16_t base = base_of(call);
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) push_vertex(call, xs[c], ys[r], us[c], vs[r], s.tint);
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) {
      const auto a = static_cast<std::uint16_t>(base + 4 * c + r);
      for (int k : {0, 1, 4, 1, 4, 5}) call.indices.push_back(static_cast<std::uint16_t>(a + k));
    }
}

}  // namespace

bool meets(const Rect& clip, const Rect& r) {
  return clip.x <= r.x + r.w && r.x <= clip.x + clip.w && clip.y <= r.y + r.h && r.y <= clip.y + clip.h;
}

PaintCommand offset(const PaintCommand& command, float dx, float dy, float clip_scale) {
  PaintCommand out = command;
  std::visit(
      [&](auto& c) {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, cmd::Glyph> || std::is_same_v<T, cmd::Sprite> ||
                      std::is_same_v<T, cmd::RawTexture>) {
          c.dest = move(c.dest, dx, dy);
        } else if constexpr (std::is_same_v<T, cmd::Rectangle>) {
          c.rect = move(c.rect, dx, dy);
        } else if constexpr (std::is_same_v<T, cmd::Triangle>) {
          for (Vec2* p : {&c.a, &c.b, &c.c}) *p = {p->x + dx, p->y + dy};
        } else if constexpr (std::is_same_v<T, cmd::Line>) {
          c.start = {c.start.x + dx, c.start.y + dy};
          c.end = {c.end.x + dx, c.end.y + dy};
        } else {
          if (c.rect) c.rect = move(*c.rect, dx * clip_scale, dy * clip_scale);
        }
      },
      out);
  return out;
}

void add_quad(UiDrawCall& call, Rect r, Rect uv, Color color) {
  const std::uint16_t base = base_of(call);
  push_vertex(call, r.x, r.y, uv.x, uv.y, color);
  push_vertex(call, r.x + r.w, r.y, uv.x + uv.w, uv.y, color);
  push_vertex(call, r.x + r.w, r.y + r.h, uv.x + uv.w, uv.y + uv.h, color);
  push_vertex(call, r.x, r.y + r.h, uv.x, uv.y + uv.h, color);
  for (int k : {0, 1, 2, 0, 2, 3}) call.indices.push_back(static_cast<std::uint16_t>(base + k));
}

void add_line(UiDrawCall& call, float x1, float y1, float x2, float y2, float thickness, Rect uv,
              Color color) {
  const float dx = x2 - x1, dy = y2 - y1;
  const float k = std::sqrt(dx * dx + dy * dy) / (thickness * 0.5f);
  // Also refuses a NaN length: such a segment has no direction to draw along.
  if (!(k >= 1.1920929e-7f)) return;
  const float nx = -dy / k, ny = dx / k;
  const std::uint16_t base = base_of(call);
  push_vertex(call, x1 + nx, y1 + ny, uv.x, uv.y, color);
  push_vertex(call, x1 - nx, y1 - ny, uv.x, uv.y, color);
  push_vertex(call, x2 + nx, y2 + ny, uv.x, uv.y, color);
  push_vertex(call, x2 - nx, y2 - ny, uv.x, uv.y, color);
  for (int i : {0, 1, 2, 2, 1, 3}) call.indices.push_back(static_cast<std::uint16_t>(base + i));
}

void push_command(std::vector<UiDrawCall>& list, const PaintCommand& command,
                  std::vector<UiDrawCall>* spare) {
  if (list.empty()) open_call(list, spare, std::nullopt, std::nullopt);
  if (const auto* clip = std::get_if<cmd::Clip>(&command)) {
    if (!same_clip(list.back().clip, clip->rect)) open_call(list, spare, std::nullopt, clip->rect);
    return;
  }
  if (const auto* raw = std::get_if<cmd::RawTexture>(&command)) {
    const UiDrawCall& last = list.back();
    // A texture's call is bounded like an atlas call: its 16-bit indices must not wrap.
    if (!last.texture || !(*last.texture == raw->texture) || last.vertices.size() + 10 > CALL_VERTEX_LIMIT ||
        last.indices.size() + 10 > CALL_INDEX_LIMIT)
      open_call(list, spare, raw->texture, last.clip);
    add_quad(list.back(), raw->dest, {0, 0, 1, 1}, WHITE);
    return;
  }
  const std::size_t reserve = std::holds_alternative<cmd::Sprite>(command) ? 0 : 10;
  {
    const UiDrawCall& last = list.back();
    if (last.texture || last.vertices.size() + reserve > CALL_VERTEX_LIMIT ||
        last.indices.size() + reserve > CALL_INDEX_LIMIT)
      open_call(list, spare, std::nullopt, last.clip);
  }
  UiDrawCall& call = list.back();
  std::visit(
      [&](const auto& c) {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, cmd::Glyph>) {
          add_quad(call, c.dest, c.uv, c.color);
        } else if constexpr (std::is_same_v<T, cmd::Rectangle>) {
          const Rect& r = c.rect;
          if (c.fill) add_quad(call, r, c.uv, *c.fill);
          if (c.outline) {
            add_quad(call, {r.x, r.y, r.w, 1}, c.uv, *c.outline);
            add_quad(call, {r.x + r.w - 1, r.y + 1, 1, r.h - 2}, c.uv, *c.outline);
            add_quad(call, {r.x, r.y + r.h - 1, r.w, 1}, c.uv, *c.outline);
            add_quad(call, {r.x, r.y + 1, 1, r.h - 2}, c.uv, *c.outline);
          }
        } else if constexpr (std::is_same_v<T, cmd::Sprite>) {
          add_sprite(call, c);
        } else if constexpr (std::is_same_v<T, cmd::Triangle>) {
          const std::uint16_t base = base_of(call);
          for (const Vec2& p : {c.a, c.b, c.c}) push_vertex(call, p.x, p.y, c.uv.x, c.uv.y, c.color);
          for (int k : {0, 1, 2}) call.indices.push_back(static_cast<std::uint16_t>(base + k));
        } else if constexpr (std::is_same_v<T, cmd::Line>) {
          add_line(call, c.start.x, c.start.y, c.end.x, c.end.y, 1.0f, c.uv, c.color);
        }
      },
      command);
}

// ---- Painter ------------------------------------------------------------------------------

Painter::Painter(std::shared_ptr<SharedAtlas> atlas) : atlas_(std::move(atlas)) {}

std::optional<Rect> Painter::uv_of(SpriteId id) const {
  const Atlas& a = atlas_->peek();
  auto r = a.get(id);
  if (!r) return std::nullopt;
  const float w = static_cast<float>(a.width()), h = static_cast<float>(a.height());
  return Rect{r->x / w, r->y / h, r->w / w, r->h / h};
}

Rect Painter::white_uv() const { return uv_of(0).value_or(Rect{}); }

void Painter::draw_line(float x1, float y1, float x2, float y2, Color color) {
  if (clip_ && !inside(*clip_, x1, y1) && !inside(*clip_, x2, y2)) return;
  commands_.push_back(cmd::Line{white_uv(), color, {x1, y1}, {x2, y2}});
}

void Painter::draw_rect(Rect rect, std::optional<Color> outline, Color fill) {
  if (clip_ && !meets(*clip_, rect)) return;
  commands_.push_back(cmd::Rectangle{fill, outline, rect, white_uv()});
}

void Painter::draw_rect_fill_outline(Rect rect, Color outline, Color fill) { draw_rect(rect, outline, fill); }

void Painter::draw_rect_outline(Rect rect, Color outline, std::optional<Color> fill) {
  if (clip_ && !meets(*clip_, rect)) return;
  commands_.push_back(cmd::Rectangle{fill, outline, rect, white_uv()});
}

void Painter::draw_sprite(Rect rect, SpriteId sprite, Color tint, std::optional<EdgeInsets> margins) {
  if (clip_ && !meets(*clip_, rect)) return;
  std::optional<EdgeInsets> normalised;
  if (margins) {
    const Atlas& a = atlas_->peek();
    const float w = static_cast<float>(a.width()), h = static_cast<float>(a.height());
    normalised = EdgeInsets{margins->left / w, margins->right / w, margins->bottom / h, margins->top / h};
  }
  commands_.push_back(cmd::Sprite{margins, normalised, rect, uv_of(sprite).value_or(Rect{}), tint});
}

void Painter::draw_raw_texture(Rect rect, Texture2D texture) {
  if (clip_ && !meets(*clip_, rect)) return;
  commands_.push_back(cmd::RawTexture{rect, texture});
}

TextResult Painter::draw_glyph(char32_t ch, float x, float y, Color color, Font& font, std::uint16_t size) {
  const CharacterInfo* found = font.find_cached(ch, size);
  if (!found) {
    font.cache_glyph(ch, size);
    found = font.find_cached(ch, size);
    if (!found) return {};
  }
  const CharacterInfo& info = *found;
  const Atlas& a = atlas_->peek();
  // A glyph the atlas refused has no pixels to place.
  const auto pixels = a.get(info.sprite_id);
  if (!pixels) return {};
  const Rect dest{x + static_cast<float>(info.offset_x), y - pixels->h - static_cast<float>(info.offset_y),
                  pixels->w, pixels->h};
  if (clip_ && !meets(*clip_, dest)) return {true, info.advance};
  // The texture coordinates of the same rectangle, as uv_of gives them.
  const float aw = static_cast<float>(a.width()), ah = static_cast<float>(a.height());
  const Rect uv{pixels->x / aw, pixels->y / ah, pixels->w / aw, pixels->h / ah};
  commands_.push_back(cmd::Glyph{dest, uv, color});
  return {true, info.advance};
}

TextResult Painter::draw_text(std::string_view text, float x, float y, std::optional<Color> color, Font& font,
                              std::uint16_t size) {
  return draw_text_colored(text, x, y, color.value_or(BLACK), font, size);
}

TextResult Painter::draw_text_colored(std::string_view text, float x, float y, Color color, Font& font,
                                      std::uint16_t size) {
  // A fixed box around the start rejects text far outside the clip before any look-up.
  if (clip_ && !meets(*clip_, Rect{x - 150, y - 25, 200, 50})) return {};
  x = std::trunc(x);
  y = std::trunc(y);
  TextResult last{false, x};
  float pen = 0;
  for (std::size_t i = 0; i < text.size();) {
    char32_t ch = 0xFFFD;
    std::size_t len = 1;
    if (auto s = support::decode_utf8_at(text, i)) {
      ch = s->value;
      len = s->length;
    }
    i += len;
    last = draw_glyph(ch, x + pen, y, color, font, size);
    if (last.found) pen += last.advance;
  }
  return last;
}

void Painter::clip(std::optional<Rect> rect) {
  if (!rect) {
    clip_.reset();
    commands_.push_back(cmd::Clip{std::nullopt});
    return;
  }
  Rect r = *rect;
  if (clip_) {
    const float left = std::fmax(r.x, clip_->x);
    const float right = std::fmin(r.x + r.w, clip_->x + clip_->w);
    const float top = std::fmax(r.y, clip_->y);
    const float bottom = std::fmin(r.y + r.h, clip_->y + clip_->h);
    // A clip that misses the current one replaces it rather than hiding everything.
    if (left <= right && top <= bottom) r = Rect{left, top, right - left, bottom - top};
  }
  clip_ = r;
  const float s = dpi_scale_;
  commands_.push_back(cmd::Clip{Rect{r.x * s, r.y * s, r.w * s, r.h * s}});
}

// ---- Style-driven operations ----------------------------------------------------------------

TextDimensions Painter::measure(std::string_view text, const WidgetStyle& style) {
  return style.font->measure_text(text, style.font_size, 1.0f, 1.0f, dpi_scale_);
}

Vec2 Painter::element_size(const WidgetStyle& style, const ElementContent& content) {
  const EdgeInsets bg = style.background_margin_or_zero();
  const EdgeInsets m = style.margin_or_zero();
  Vec2 size;
  if (const auto* text = std::get_if<std::string_view>(&content)) {
    size = {measure(*text, style).width, static_cast<float>(style.font_size)};
  } else {
    const Texture2D& t = std::get<Texture2D>(content);
    size = {t.width(), t.height()};
  }
  return {size.x + bg.left + bg.right + m.left + m.right, size.y + bg.bottom + bg.top + m.bottom + m.top};
}

void Painter::draw_element_background(const WidgetStyle& style, Rect rect, ElementFlags flags) {
  const Color colour = style.background_color(flags);
  if (auto sprite = style.background_sprite(flags)) {
    draw_sprite(rect, *sprite, colour, style.background_margin_or_zero());
  } else {
    draw_rect(rect, std::nullopt, colour);
  }
}

void Painter::draw_element_content(const WidgetStyle& style, Rect rect, const ElementContent& content,
                                   ElementFlags flags) {
  if (const auto* texture = std::get_if<Texture2D>(&content)) {
    const EdgeInsets bg = style.background_margin_or_zero();
    const EdgeInsets m = style.margin_or_zero();
    const float left = bg.left + m.left, right = bg.right + m.right;
    const float top = bg.top + m.top, bottom = bg.bottom + m.bottom;
    draw_raw_texture({rect.x + left, rect.y + top, rect.w - left - right, rect.h - top - bottom}, *texture);
    return;
  }
  const std::string_view text = std::get<std::string_view>(content);
  const TextDimensions d = measure(text, style);
  (void)draw_text_colored(text, rect.x + (rect.w - d.width) * 0.5f,
                          rect.y + rect.h * 0.5f - d.height * 0.5f + d.offset_y, style.text_color_for(flags),
                          *style.font, style.font_size);
}

void Painter::draw_label(const WidgetStyle& style, float x, float y, std::string_view text,
                         ElementFlags flags) {
  const EdgeInsets bg = style.background_margin_or_zero();
  const EdgeInsets m = style.margin_or_zero();
  const TextDimensions d = measure(text, style);
  (void)draw_text(text, x + bg.left + m.left,
                  y + bg.top + static_cast<float>(style.font_size) * 0.5f - std::trunc(d.height * 0.5f) +
                      m.top + d.offset_y,
                  style.text_color_for(flags), *style.font, style.font_size);
}

}  // namespace framework::toolkit
