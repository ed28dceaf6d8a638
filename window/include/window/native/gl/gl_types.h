/*
 * Maps the OpenGL scalars to plain aliases and gives the enumerants as typed compile-time
 * constants inside the namespace. A number has meaning only beside the parameter it is passed to:
 * GL_FALSE, GL_NO_ERROR, GL_POINTS and GL_ZERO are all 0. GLenum, GLbitfield and GLuint are one
 * and the same type, so the compiler does not catch a mix-up between them.
 */
#pragma once
// The OpenGL scalar types and the enumerants the window layer and the renderers use.
// Declared here rather than taken from the system headers so that nothing in the tree
// can call a GL function except through the loaded table.

#include <cstddef>
#include <cstdint>

namespace window::gl {

using GLenum = std::uint32_t;
using GLboolean = std::uint8_t;
using GLbitfield = std::uint32_t;
using GLbyte = std::int8_t;
using GLubyte = std::uint8_t;
using GLshort = std::int16_t;
using GLushort = std::uint16_t;
using GLint = std::int32_t;
using GLuint = std::uint32_t;
using GLsizei = std::int32_t;
using GLfloat = float;
using GLdouble = double;
using GLchar = char;
using GLintptr = std::ptrdiff_t;
using GLsizeiptr = std::ptrdiff_t;
using GLint64 = std::int64_t;
using GLuint64 = std::uint64_t;

// A system GL header included earlier would define these names as macros and break the
// declarations, because the preprocessor ignores the namespace.
inline constexpr GLboolean GL_FALSE = 0;
inline constexpr GLboolean GL_TRUE = 1;

// Strings and queries
inline constexpr GLenum GL_VENDOR = 0x1F00;
inline constexpr GLenum GL_RENDERER = 0x1F01;
inline constexpr GLenum GL_VERSION = 0x1F02;
inline constexpr GLenum GL_EXTENSIONS = 0x1F03;
// Queried with glGetIntegerv. A core profile context rejects glGetString(GL_EXTENSIONS), so there
// the names are read one by one with glGetStringi, up to this count.
inline constexpr GLenum GL_NUM_EXTENSIONS = 0x821D;
inline constexpr GLenum GL_NO_ERROR = 0;

// Data types
inline constexpr GLenum GL_BYTE = 0x1400;
inline constexpr GLenum GL_UNSIGNED_BYTE = 0x1401;
inline constexpr GLenum GL_SHORT = 0x1402;
inline constexpr GLenum GL_UNSIGNED_SHORT = 0x1403;
inline constexpr GLenum GL_INT = 0x1404;
inline constexpr GLenum GL_UNSIGNED_INT = 0x1405;
inline constexpr GLenum GL_FLOAT = 0x1406;

// Primitives
inline constexpr GLenum GL_POINTS = 0x0000;
inline constexpr GLenum GL_LINES = 0x0001;
inline constexpr GLenum GL_TRIANGLES = 0x0004;
inline constexpr GLenum GL_TRIANGLE_STRIP = 0x0005;

// Capabilities
inline constexpr GLenum GL_CULL_FACE = 0x0B44;
inline constexpr GLenum GL_DEPTH_TEST = 0x0B71;
inline constexpr GLenum GL_STENCIL_TEST = 0x0B90;
inline constexpr GLenum GL_BLEND = 0x0BE2;
// Also limits glClear, so a scissor left enabled makes a clear cover only its box.
inline constexpr GLenum GL_SCISSOR_TEST = 0x0C11;
inline constexpr GLenum GL_MULTISAMPLE = 0x809D;

// Faces
inline constexpr GLenum GL_FRONT = 0x0404;
inline constexpr GLenum GL_BACK = 0x0405;
inline constexpr GLenum GL_FRONT_AND_BACK = 0x0408;
inline constexpr GLenum GL_CW = 0x0900;
inline constexpr GLenum GL_CCW = 0x0901;

// Comparisons
inline constexpr GLenum GL_NEVER = 0x0200;
inline constexpr GLenum GL_LESS = 0x0201;
inline constexpr GLenum GL_EQUAL = 0x0202;
inline constexpr GLenum GL_LEQUAL = 0x0203;
inline constexpr GLenum GL_GREATER = 0x0204;
inline constexpr GLenum GL_NOTEQUAL = 0x0205;
inline constexpr GLenum GL_GEQUAL = 0x0206;
inline constexpr GLenum GL_ALWAYS = 0x0207;

// Blending
inline constexpr GLenum GL_ZERO = 0;
inline constexpr GLenum GL_ONE = 1;
inline constexpr GLenum GL_SRC_COLOR = 0x0300;
inline constexpr GLenum GL_ONE_MINUS_SRC_COLOR = 0x0301;
inline constexpr GLenum GL_SRC_ALPHA = 0x0302;
inline constexpr GLenum GL_ONE_MINUS_SRC_ALPHA = 0x0303;
inline constexpr GLenum GL_DST_ALPHA = 0x0304;
inline constexpr GLenum GL_ONE_MINUS_DST_ALPHA = 0x0305;
inline constexpr GLenum GL_DST_COLOR = 0x0306;
inline constexpr GLenum GL_ONE_MINUS_DST_COLOR = 0x0307;
// The colour factor is min(As, 1 - Ad) and the alpha factor is 1: source alpha 0.8 over
// destination alpha 0.7 gives a colour factor of 0.3.
inline constexpr GLenum GL_SRC_ALPHA_SATURATE = 0x0308;
inline constexpr GLenum GL_FUNC_ADD = 0x8006;
inline constexpr GLenum GL_FUNC_SUBTRACT = 0x800A;
// Destination minus source; GL_FUNC_SUBTRACT is source minus destination.
inline constexpr GLenum GL_FUNC_REVERSE_SUBTRACT = 0x800B;

// Stencil
inline constexpr GLenum GL_KEEP = 0x1E00;
inline constexpr GLenum GL_REPLACE = 0x1E01;
inline constexpr GLenum GL_INCR = 0x1E02;
inline constexpr GLenum GL_DECR = 0x1E03;
inline constexpr GLenum GL_INVERT = 0x150A;
// The wrapping pair differs from GL_INCR and GL_DECR at the ends of the range: in an 8-bit stencil
// buffer, 255 plus one becomes 0 here but stays 255 with GL_INCR.
inline constexpr GLenum GL_INCR_WRAP = 0x8507;
inline constexpr GLenum GL_DECR_WRAP = 0x8508;

// Clearing
inline constexpr GLbitfield GL_DEPTH_BUFFER_BIT = 0x00000100;
// The clear masks are separate bits to be joined with OR: colour, depth and stencil together make
// 0x4500.
inline constexpr GLbitfield GL_STENCIL_BUFFER_BIT = 0x00000400;
inline constexpr GLbitfield GL_COLOR_BUFFER_BIT = 0x00004000;

// Buffers
inline constexpr GLenum GL_ARRAY_BUFFER = 0x8892;
inline constexpr GLenum GL_ELEMENT_ARRAY_BUFFER = 0x8893;
inline constexpr GLenum GL_STREAM_DRAW = 0x88E0;
inline constexpr GLenum GL_STATIC_DRAW = 0x88E4;
inline constexpr GLenum GL_DYNAMIC_DRAW = 0x88E8;
inline constexpr GLenum GL_READ_ONLY = 0x88B8;
inline constexpr GLenum GL_WRITE_ONLY = 0x88B9;

// Textures
inline constexpr GLenum GL_TEXTURE_2D = 0x0DE1;
// The first texture unit; unit i is GL_TEXTURE0 + i, so unit 3 is 0x84C3. A GL_ACTIVE_TEXTURE
// query returns this form, while a sampler uniform takes the bare index 3.
inline constexpr GLenum GL_TEXTURE0 = 0x84C0;
inline constexpr GLenum GL_ACTIVE_TEXTURE = 0x84E0;
inline constexpr GLenum GL_TEXTURE_BINDING_2D = 0x8069;
inline constexpr GLenum GL_TEXTURE_MAG_FILTER = 0x2800;
inline constexpr GLenum GL_TEXTURE_MIN_FILTER = 0x2801;
inline constexpr GLenum GL_TEXTURE_WRAP_S = 0x2802;
inline constexpr GLenum GL_TEXTURE_WRAP_T = 0x2803;
inline constexpr GLenum GL_NEAREST = 0x2600;
inline constexpr GLenum GL_LINEAR = 0x2601;
// Valid for minification only, and the texture needs its complete mipmap chain, otherwise it
// counts as incomplete and does not sample properly.
inline constexpr GLenum GL_LINEAR_MIPMAP_LINEAR = 0x2703;
inline constexpr GLenum GL_REPEAT = 0x2901;
inline constexpr GLenum GL_CLAMP_TO_EDGE = 0x812F;
inline constexpr GLenum GL_TEXTURE_SWIZZLE_R = 0x8E42;
inline constexpr GLenum GL_TEXTURE_SWIZZLE_G = 0x8E43;
inline constexpr GLenum GL_TEXTURE_SWIZZLE_B = 0x8E44;
inline constexpr GLenum GL_TEXTURE_SWIZZLE_A = 0x8E45;
// Row alignment of uploads in bytes, 4 by default. A one-byte-per-pixel image 5 pixels wide is
// then read with rows 8 bytes apart, so tightly packed rows need it set to 1.
inline constexpr GLenum GL_UNPACK_ALIGNMENT = 0x0CF5;
inline constexpr GLenum GL_PACK_ALIGNMENT = 0x0D05;
inline constexpr GLenum GL_RED = 0x1903;
inline constexpr GLenum GL_GREEN = 0x1904;
inline constexpr GLenum GL_BLUE = 0x1905;
inline constexpr GLenum GL_ALPHA = 0x1906;
inline constexpr GLenum GL_RGB = 0x1907;
inline constexpr GLenum GL_RGBA = 0x1908;
// The luminance formats do not exist in a core profile; there a GL_RED texture with its swizzle
// set to repeat red gives the same result.
inline constexpr GLenum GL_LUMINANCE = 0x1909;
inline constexpr GLenum GL_LUMINANCE_ALPHA = 0x190A;
inline constexpr GLenum GL_DEPTH_COMPONENT = 0x1902;
inline constexpr GLenum GL_R8 = 0x8229;
inline constexpr GLenum GL_RG = 0x8227;
inline constexpr GLenum GL_RG8 = 0x822B;
inline constexpr GLenum GL_RGBA8 = 0x8058;

// Framebuffers
inline constexpr GLenum GL_FRAMEBUFFER = 0x8D40;
inline constexpr GLenum GL_READ_FRAMEBUFFER = 0x8CA8;
inline constexpr GLenum GL_DRAW_FRAMEBUFFER = 0x8CA9;
inline constexpr GLenum GL_RENDERBUFFER = 0x8D41;
// Reports the draw binding; GL_FRAMEBUFFER as a target binds both read and draw, so code that
// restores only this value can lose a separate read binding.
inline constexpr GLenum GL_FRAMEBUFFER_BINDING = 0x8CA6;
inline constexpr GLenum GL_COLOR_ATTACHMENT0 = 0x8CE0;
inline constexpr GLenum GL_DEPTH_ATTACHMENT = 0x8D00;
inline constexpr GLenum GL_STENCIL_ATTACHMENT = 0x8D20;
inline constexpr GLenum GL_FRAMEBUFFER_COMPLETE = 0x8CD5;

// Shaders
inline constexpr GLenum GL_FRAGMENT_SHADER = 0x8B30;
inline constexpr GLenum GL_VERTEX_SHADER = 0x8B31;
inline constexpr GLenum GL_COMPILE_STATUS = 0x8B81;
inline constexpr GLenum GL_LINK_STATUS = 0x8B82;
// The length counts the terminating null character, and is 0 when there is no log.
inline constexpr GLenum GL_INFO_LOG_LENGTH = 0x8B84;

// Queries
inline constexpr GLenum GL_TIME_ELAPSED = 0x88BF;
// Reading the result waits for the GPU to finish; poll GL_QUERY_RESULT_AVAILABLE first to avoid a
// stall. Elapsed time is in nanoseconds, so 32 bits hold only about 4.29 seconds.
inline constexpr GLenum GL_QUERY_RESULT = 0x8866;
inline constexpr GLenum GL_QUERY_RESULT_AVAILABLE = 0x8867;

}  // namespace window::gl
