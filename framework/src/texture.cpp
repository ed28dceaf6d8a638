#include "framework/texture.h"

#include <algorithm>
#include <cmath>

#include "framework/atlas.h"
#include "framework/camera.h"
#include "framework/context.h"
#include "framework/telemetry.h"
#include "framework/window_thread.h"
#include "log/log.h"
#include "support/panic.h"
#include "support/saturate.h"
#include "window/native/gl/gl_functions.h"

namespace framework {

namespace gl = window::gl;

namespace {

constexpr std::string_view kTarget = "framework::texture";
constexpr gl::GLenum GL_DEPTH_COMPONENT = 0x1902;
constexpr gl::GLenum GL_R8 = 0x8229;
constexpr gl::GLenum GL_RG = 0x8227;
constexpr gl::GLenum GL_RGB = 0x1907;
constexpr gl::GLenum GL_MAX_TEXTURE_SIZE = 0x0D33;

gl::GLenum internal_format(window::TextureFormat f) {
  switch (f) {
    case window::TextureFormat::RGB8:
      return GL_RGB;
    case window::TextureFormat::RGBA8:
      return gl::GL_RGBA;
    case window::TextureFormat::Depth:
      return GL_DEPTH_COMPONENT;
    case window::TextureFormat::Alpha:
      return GL_R8;
    case window::TextureFormat::LuminanceAlpha:
      return GL_RG;
  }
  return gl::GL_RGBA;
}

window::TextureParams render_params(std::uint32_t w, std::uint32_t h) {
  window::TextureParams p;
  p.format = window::TextureFormat::RGBA8;
  p.wrap = window::TextureWrap::Clamp;
  p.filter = window::FilterMode::Linear;
  p.width = w;
  p.height = h;
  return p;
}

Texture2D record(window::Texture t) {
  Texture2D tex{t};
  get_context().texture_list.push_back(tex);
  return tex;
}

}  // namespace

Texture2D Texture2D::from_rgba8(std::uint16_t width, std::uint16_t height,
                                std::span<const std::uint8_t> bytes) {
  // Another thread has no GL context, and the texture list is the window thread's: the
  // upload would go nowhere and race with the frame. The caller gets the empty texture.
  if (!on_window_thread()) {
    QUIL_ERROR(kTarget, "texture of {}x{} not made: not on the window thread", width, height);
    return empty();
  }
  return record(window::Texture::from_rgba8(get_quad_context(), width, height, bytes));
}

Texture2D Texture2D::from_image(const Image& image) {
  return from_rgba8(image.width, image.height, image.bytes);
}

support::Result<Texture2D> Texture2D::from_file_with_format(std::span<const std::uint8_t> bytes,
                                                            std::optional<ImageFormat> format) {
  Image img = TRY(Image::from_file_with_format(bytes, format));
  return from_image(img);
}

Texture2D Texture2D::new_render_texture(std::uint32_t width, std::uint32_t height) {
  return {window::Texture::new_render_texture(get_quad_context(), render_params(width, height))};
}

void Texture2D::update(const Image& image) const {
  support::check(image.width == raw.width && image.height == raw.height,
                 "assertion failed: self.width() as usize == image.width as usize && "
                 "self.height() as usize == image.height as usize");
  raw.update(get_quad_context(), image.bytes);
}

void Texture2D::update_part(const Image& image, std::int32_t x, std::int32_t y, std::int32_t width,
                            std::int32_t height) const {
  raw.update_texture_part(get_quad_context(), x, y, width, height, image.bytes);
}

void Texture2D::set_filter(FilterMode filter) const { raw.set_filter(get_quad_context(), filter); }

Image Texture2D::get_texture_data() const {
  Image img;
  img.width = static_cast<std::uint16_t>(raw.width);
  img.height = static_cast<std::uint16_t>(raw.height);
  img.bytes.assign(std::max(raw.read_pixels_size(), std::size_t{raw.width} * raw.height * 4), 0);
  raw.read_pixels(img.bytes);
  img.bytes.resize(std::size_t{img.width} * img.height * 4);
  return img;
}

void Texture2D::grab_screen() const {
  get_quad_context();
  // Bound on unit 0 and put back, so the context's texture cache stays true.
  gl::glActiveTexture(gl::GL_TEXTURE0);
  gl::GLint previous = 0;
  gl::glGetIntegerv(gl::GL_TEXTURE_BINDING_2D, &previous);
  gl::glBindTexture(gl::GL_TEXTURE_2D, raw.texture);
  gl::glCopyTexImage2D(gl::GL_TEXTURE_2D, 0, internal_format(raw.format), 0, 0,
                       static_cast<gl::GLsizei>(raw.width), static_cast<gl::GLsizei>(raw.height), 0);
  gl::glBindTexture(gl::GL_TEXTURE_2D, static_cast<gl::GLuint>(previous));
}

void Texture2D::destroy() const {
  GlobalContext& g = get_context();
  std::erase(g.texture_list, *this);
  raw.destroy(get_quad_context());
}

void RenderTarget::destroy() const {
  window::GraphicsContext& ctx = get_quad_context();
  texture.raw.destroy(ctx);
  render_pass.destroy(ctx);
}

RenderTarget render_target(std::uint32_t width, std::uint32_t height) {
  window::GraphicsContext& ctx = get_quad_context();
  window::Texture tex = window::Texture::new_render_texture(ctx, render_params(width, height));
  window::RenderPass pass = window::RenderPass::create(ctx, tex, std::nullopt);
  return {pass, Texture2D{tex}};
}

Image get_screen_data() {
  GlobalContext& g = get_context();
  g.perform_render_passes();
  window::GraphicsContext& ctx = get_quad_context();
  auto [w, h] = ctx.screen_size();
  Texture2D tex{window::Texture::new_render_texture(
      ctx,
      render_params(support::saturating_cast<std::uint32_t>(w), support::saturating_cast<std::uint32_t>(h)))};
  tex.grab_screen();
  Image img = tex.get_texture_data();
  tex.raw.destroy(ctx);
  return img;
}

std::uint32_t atlas_side_limit() {
  static const std::uint32_t limit = [] {
    get_quad_context();
    gl::GLint max = 0;
    gl::glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
    return max > 0 ? std::min<std::uint32_t>(static_cast<std::uint32_t>(max), Atlas::MAX_SIDE)
                   : Atlas::MAX_SIDE;
  }();
  return limit;
}

// ---- Atlas texture ------------------------------------------------------------------------

// The atlas texture stays off the global texture list, so build_textures_atlas never packs
// an atlas into itself.
Texture2D Atlas::texture() {
  window::GraphicsContext& ctx = get_quad_context();
  auto make = [&] {
    Texture2D t{window::Texture::from_rgba8(ctx, image_.width, image_.height, image_.bytes)};
    t.set_filter(filter_);
    return t;
  };
  if (!texture_) {
    texture_ = make();
    dirty_ = false;
  }
  if (dirty_) {
    dirty_ = false;
    if (texture_->raw.width == image_.width && texture_->raw.height == image_.height) {
      texture_->update(image_);
    } else {
      // Draw calls already batched may still sample the old texture: draw them first.
      if (has_global_context()) get_context().perform_render_passes();
      texture_->raw.destroy(ctx);
      texture_ = make();
    }
  }
  return *texture_;
}

// ---- Drawing ------------------------------------------------------------------------------

void draw_texture_ex(Texture2D texture, float x, float y, Color tint, const DrawTextureParams& params) {
  GlobalContext& g = get_context();
  Rect src = params.source.value_or(Rect{0, 0, texture.width(), texture.height()});
  float sx = src.x, sy = src.y, sw = src.w, sh = src.h;
  if (g.atlas.contains(texture.raw.texture)) {
    Texture2D atlas_tex = g.atlas.texture();
    Rect a = *g.atlas.get(texture.raw.texture);
    float tw = texture.width(), th = texture.height();
    sx = a.x + sx * a.w / tw;
    sy = a.y + sy * a.h / th;
    sw = sw * a.w / tw;
    sh = sh * a.h / th;
    texture = atlas_tex;
  }
  float w = sw, h = sh;
  if (params.dest_size) {
    w = params.dest_size->x;
    h = params.dest_size->y;
  }
  if (params.flip_x) {
    x += w;
    w = -w;
  }
  if (params.flip_y) {
    y += h;
    h = -h;
  }
  Vec2 pivot = params.pivot.value_or(Vec2{x + w / 2, y + h / 2});
  // Most quads are not rotated: skip the trigonometry (sin 0 = 0, cos 0 = 1 exactly).
  const bool turned = params.rotation != 0;
  float s = turned ? std::sin(params.rotation) : 0.0f, c = turned ? std::cos(params.rotation) : 1.0f;
  auto place = [&](float cx, float cy) {
    return Vec2{pivot.x + (cx - pivot.x) * c - (cy - pivot.y) * s,
                pivot.y + (cx - pivot.x) * s + (cy - pivot.y) * c};
  };
  Vec2 p0 = place(x, y), p1 = place(x + w, y), p2 = place(x + w, y + h), p3 = place(x, y + h);
  float tw = texture.width(), th = texture.height();
  float u0 = sx / tw, v0 = sy / th, u1 = (sx + sw) / tw, v1 = (sy + sh) / th;
  ColorBytes t = to_bytes(tint);
  const QuadVertex v[4] = {{{p0.x, p0.y, 0}, {u0, v0}, {t.r, t.g, t.b, t.a}},
                           {{p1.x, p1.y, 0}, {u1, v0}, {t.r, t.g, t.b, t.a}},
                           {{p2.x, p2.y, 0}, {u1, v1}, {t.r, t.g, t.b, t.a}},
                           {{p3.x, p3.y, 0}, {u0, v1}, {t.r, t.g, t.b, t.a}}};
  static constexpr std::uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
  g.quad_gl.texture(texture.raw);
  g.quad_gl.draw_mode(DrawMode::Triangles);
  g.quad_gl.geometry(std::span<const QuadVertex>(v), idx);
}

void draw_texture(Texture2D texture, float x, float y, Color tint) {
  draw_texture_ex(texture, x, y, tint, {});
}

void draw_texture_rec(Texture2D texture, float x, float y, float w, float h, float sx, float sy, float sw,
                      float sh, Color tint) {
  DrawTextureParams p;
  p.dest_size = Vec2{w, h};
  p.source = Rect{sx, sy, sw, sh};
  draw_texture_ex(texture, x, y, tint, p);
}

void build_textures_atlas() {
  GlobalContext& g = get_context();
  std::vector<Texture2D> list;
  list.swap(g.texture_list);
  for (const Texture2D& t : list) g.atlas.cache_sprite(t.raw.texture, t.get_texture_data());
  Texture2D tex = g.atlas.texture();
  telemetry::log_string(fmt::format("Atlas: {} {}", tex.raw.width, tex.raw.height));
}

}  // namespace framework
