/*
 * Creates, fills, resizes, configures, reads back and deletes 2D GL textures. A texture format is
 * first turned into GL's internal format, pixel layout and component type, and for one- and
 * two-channel images that choice depends on whether the context is GL2 class. Byte counts are
 * checked before an upload, because GL receives a bare pointer and no length. Calls that bind the
 * texture do so between a store and a restore of the context's binding for slot 0. Reading back
 * goes through a temporary framebuffer instead and leaves the texture bindings alone.
 */
#include <fmt/format.h>
#include "support/panic.h"

#include "window/graphics/context.h"
#include "window/native/gl/gl_functions.h"

namespace window {

using namespace gl;

namespace {

using FormatGl = TextureFormatGl;

// The three values are the internal format, the layout of the caller's pixels and the type of each
// component. Uploads take all three from here, so that creation and later updates agree.
FormatGl format_gl(TextureFormat format, bool gl2_class) {
  switch (format) {
    case TextureFormat::RGB8:
      return {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE};
    case TextureFormat::RGBA8:
      return {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE};
    case TextureFormat::Depth:
      return {GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT};
    case TextureFormat::Alpha:
      // Core profile contexts have no alpha or luminance formats. There the channels are stored as
      // red and green, and create() adds the swizzle that moves them into place.
      if (gl2_class) return {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE};
      return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
    case TextureFormat::LuminanceAlpha:
      if (gl2_class) return {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE};
      return {GL_RG, GL_RG, GL_UNSIGNED_BYTE};
  }
  // Reached only by a value with no case above. It is treated as RGBA8, in line with the 4 bytes
  // that texture_format_bytes_per_pixel falls back to.
  return {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE};
}

void check_length(std::size_t expected, std::size_t given) {
  if (expected != given) {
    support::panic(fmt::format("texture data of {} bytes where the image needs {} bytes", given, expected));
  }
}

// An absent image becomes a null pointer, which glTexImage2D takes as a request for storage with
// undefined contents.
const void* data_of(std::optional<std::span<const std::uint8_t>> bytes) {
  return bytes ? static_cast<const void*>(bytes->data()) : nullptr;
}

}  // namespace

TextureFormatGl texture_format_gl(TextureFormat format, bool gl2_class) {
  return format_gl(format, gl2_class);
}

// These sizes must match the layout and type chosen by format_gl, because the length checks rest
// on them. Depth, for example, is 2 because its one component is an unsigned short.
std::size_t texture_format_bytes_per_pixel(TextureFormat format) {
  switch (format) {
    case TextureFormat::RGB8:
      return 3;
    case TextureFormat::RGBA8:
      return 4;
    case TextureFormat::Depth:
      return 2;
    case TextureFormat::Alpha:
      return 1;
    case TextureFormat::LuminanceAlpha:
      return 2;
  }
  return 4;
}

std::size_t texture_format_size(TextureFormat format, std::uint32_t width, std::uint32_t height) {
  // Widening the width first makes the whole product use std::size_t. With 64-bit sizes, a 70000 x
  // 70000 RGBA8 image gives 19600000000 bytes instead of wrapping at 32 bits.
  return static_cast<std::size_t>(width) * height * texture_format_bytes_per_pixel(format);
}

Texture Texture::create(GraphicsContext& ctx, std::optional<std::span<const std::uint8_t>> bytes,
                        const TextureParams& params) {
  if (bytes) check_length(texture_format_size(params.format, params.width, params.height), bytes->size());
  const FormatGl f = format_gl(params.format, ctx.gl2_class());
  ctx.store_texture_binding(0);
  GLuint name = 0;
  glGenTextures(1, &name);
  ctx.bind_texture(0, name);
  // Rows arrive tightly packed, but GL's default alignment of 4 expects padded ones: a 3-pixel
  // RGB8 row has 9 bytes and GL would step 12. The setting belongs to the context, not the
  // texture, so each upload sets it again.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, f.internal_format, static_cast<GLsizei>(params.width),
               static_cast<GLsizei>(params.height), 0, f.format, f.pixel_type, data_of(bytes));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(params.wrap));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(params.wrap));
  // GL's default minification filter samples mipmaps. Only level 0 is filled here, so leaving that
  // default in place would make the texture incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(params.filter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(params.filter));
  if (!ctx.gl2_class()) {
    // One- and two-channel images live in red (and green); the swizzle shows them as alpha
    // (and luminance in red), the way GL2's alpha and luminance-alpha formats sample.
    if (params.format == TextureFormat::Alpha) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ZERO);
    } else if (params.format == TextureFormat::LuminanceAlpha) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_GREEN);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ZERO);
    }
  }
  ctx.restore_texture_binding(0);
  return Texture{name, params.width, params.height, params.format};
}

Texture Texture::from_data_and_format(GraphicsContext& ctx, std::span<const std::uint8_t> bytes,
                                      const TextureParams& params) {
  return create(ctx, bytes, params);
}

// The storage is allocated without an image, so its pixels are undefined until something is drawn
// or uploaded.
Texture Texture::new_render_texture(GraphicsContext& ctx, const TextureParams& params) {
  return create(ctx, std::nullopt, params);
}

Texture Texture::from_rgba8(GraphicsContext& ctx, std::uint16_t width, std::uint16_t height,
                            std::span<const std::uint8_t> bytes) {
  check_length(static_cast<std::size_t>(width) * height * 4, bytes.size());
  return create(ctx, bytes,
                TextureParams{TextureFormat::RGBA8, TextureWrap::Clamp, FilterMode::Linear, width, height});
}

// The full-image case of update_texture_part. The stored format, width and height decide the
// length, so the bytes must be in the format the texture was created with.
void Texture::update(GraphicsContext& ctx, std::span<const std::uint8_t> bytes) const {
  check_length(texture_format_size(format, width, height), bytes.size());
  update_texture_part(ctx, 0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), bytes);
}

void Texture::update_texture_part(GraphicsContext& ctx, std::int32_t x_offset, std::int32_t y_offset,
                                  std::int32_t part_width, std::int32_t part_height,
                                  std::span<const std::uint8_t> bytes) const {
  const std::int64_t expected = static_cast<std::int64_t>(part_width) * part_height *
                                static_cast<std::int64_t>(texture_format_bytes_per_pixel(format));
  // The signs are tested separately because two negative sides have a positive product: a -2 x -2
  // Alpha part would otherwise match a 4-byte buffer.
  if (part_width < 0 || part_height < 0 || expected != static_cast<std::int64_t>(bytes.size())) {
    support::panic(fmt::format("texture data of {} bytes where the {}x{} part needs {} bytes", bytes.size(),
                               part_width, part_height, expected));
  }
  // The sum is taken in 64 bits, so a large offset cannot overflow std::int32_t and slip under the
  // limit. A part that ends exactly at the edge is accepted.
  support::check(static_cast<std::int64_t>(x_offset) + part_width <= width,
                 "assertion failed: x_offset + width <= self.width as _");
  support::check(static_cast<std::int64_t>(y_offset) + part_height <= height,
                 "assertion failed: y_offset + height <= self.height as _");
  const FormatGl f = format_gl(format, ctx.gl2_class());
  ctx.store_texture_binding(0);
  ctx.bind_texture(0, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x_offset, y_offset, part_width, part_height, f.format, f.pixel_type,
                  bytes.data());
  ctx.restore_texture_binding(0);
}

// Gives the same texture name new storage. The old image is not kept: without bytes the new pixels
// are undefined. Filter, wrap and swizzle belong to the texture object, so they carry over and are
// not set again.
void Texture::resize(GraphicsContext& ctx, std::uint32_t new_width, std::uint32_t new_height,
                     std::optional<std::span<const std::uint8_t>> bytes) {
  // GL reads a full image from the pointer, so a short buffer would be over-read.
  if (bytes) check_length(texture_format_size(format, new_width, new_height), bytes->size());
  const FormatGl f = format_gl(format, ctx.gl2_class());
  ctx.store_texture_binding(0);
  ctx.bind_texture(0, texture);
  // Later length checks and read_pixels work from these fields, so they must follow the storage. A
  // copy of this Texture keeps its old size.
  width = new_width;
  height = new_height;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, f.internal_format, static_cast<GLsizei>(width), static_cast<GLsizei>(height),
               0, f.format, f.pixel_type, data_of(bytes));
  ctx.restore_texture_binding(0);
}

void Texture::set_filter(GraphicsContext& ctx, FilterMode filter) const {
  ctx.store_texture_binding(0);
  ctx.bind_texture(0, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(filter));
  ctx.restore_texture_binding(0);
}

void Texture::set_wrap(GraphicsContext& ctx, TextureWrap wrap) const {
  ctx.store_texture_binding(0);
  ctx.bind_texture(0, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrap));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrap));
  ctx.restore_texture_binding(0);
}

namespace {

// Called through read_pixels_size, so read_pixels is covered too and has just RGB8, RGBA8 and
// Depth left to tell apart.
void check_readable(TextureFormat format) {
  if (format == TextureFormat::Alpha || format == TextureFormat::LuminanceAlpha) {
    support::panic("not implemented: read_pixels is not implement for Alpha and LuminanceAlpha textures");
  }
}

}  // namespace

std::size_t Texture::read_pixels_size() const {
  check_readable(format);
  // An empty image needs no bytes, and a height of 0 must not reach the height - 1 below.
  if (width == 0 || height == 0) return 0;
  const std::size_t row = static_cast<std::size_t>(width) * texture_format_bytes_per_pixel(format);
  // Rounds a row up to a multiple of 4, GL's default pack alignment, and leaves the last row
  // unpadded. A 3 x 2 RGB8 image has rows of 9 bytes padded to 12, so it needs 12 * 1 + 9 = 21
  // bytes.
  const std::size_t padded = (row + 3) & ~std::size_t{3};
  return padded * (height - 1) + row;
}

// Attaches the texture to a temporary framebuffer and reads from that. A buffer larger than needed
// is accepted and its tail is left untouched. Rows in the result may be padded, as
// read_pixels_size describes.
void Texture::read_pixels(std::span<std::uint8_t> out) const {
  const std::size_t needed = read_pixels_size();
  if (out.size() < needed) {
    support::panic(fmt::format("read_pixels into {} bytes where the {}x{} image needs {} bytes", out.size(),
                               width, height, needed));
  }
  GLenum read_format = GL_RGBA;
  GLenum read_type = GL_UNSIGNED_BYTE;
  GLenum attachment = GL_COLOR_ATTACHMENT0;
  if (format == TextureFormat::RGB8) {
    read_format = GL_RGB;
  } else if (format == TextureFormat::Depth) {
    // A depth image can only be read from a depth attachment.
    read_format = GL_DEPTH_COMPONENT;
    read_type = GL_UNSIGNED_SHORT;
    attachment = GL_DEPTH_ATTACHMENT;
  }
  // The caller's framebuffer is remembered so that it can be bound again before the temporary one
  // is deleted.
  GLint binding = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, 0);
  glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), read_format, read_type,
               out.data());
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(binding));
  glDeleteFramebuffers(1, &framebuffer);
}

// GL may hand out a deleted name again, so the context is told to forget it. This object still
// holds the old name and must not be used afterwards.
void Texture::destroy(GraphicsContext& ctx) const {
  glDeleteTextures(1, &texture);
  ctx.forget_texture(texture);
}

}  // namespace window
