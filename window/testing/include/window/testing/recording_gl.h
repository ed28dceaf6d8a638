#pragma once
// A GL function table that records every call instead of drawing, for tests of code that
// issues GL calls (the graphics context, the batcher, the texture code). While a RecordingGl
// lives it is the installed table; destroying it puts the previous table back. One at a time.

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "window/native/gl/gl_functions.h"

namespace window::testing {

// Integers and enums as int64, floats as double, pointers as themselves, names and shader
// texts as strings.
using GlArg = std::variant<std::int64_t, double, const void*, std::string>;

// The arguments of one call, read as GlArg values. A frame of drawing records thousands of
// calls, nearly all of them with a few numbers or pointers: up to six of those are kept in
// place, so recording them allocates nothing. Calls with a text or more arguments keep them
// all as GlArg values.
class GlArgs {
 public:
  static constexpr std::size_t INLINE = 6;

  GlArgs() = default;
  GlArgs(std::initializer_list<GlArg> args);
  // The arguments of a call as the function table received them.
  template <class... A>
  static GlArgs of(A... a) {
    GlArgs out;
    if constexpr (sizeof...(A) <= INLINE) {
      (out.put(a), ...);
    } else {
      (out.spill_.push_back(as_arg(a)), ...);
    }
    return out;
  }

  std::size_t size() const { return spill_.empty() ? count_ : spill_.size(); }
  bool empty() const { return size() == 0; }
  // Throws std::out_of_range beyond the last argument, like a vector's at.
  GlArg at(std::size_t i) const;
  GlArg operator[](std::size_t i) const { return at(i); }

  template <class T>
  static GlArg as_arg(T v) {
    if constexpr (std::is_pointer_v<T>) {
      return static_cast<const void*>(v);
    } else if constexpr (std::is_floating_point_v<T>) {
      return static_cast<double>(v);
    } else {
      return static_cast<std::int64_t>(v);
    }
  }

 private:
  enum class Kind : std::uint8_t { Int, Float, Pointer };

  template <class T>
  void put(T v) {
    const std::size_t i = count_++;
    if constexpr (std::is_pointer_v<T>) {
      kinds_[i] = Kind::Pointer;
      bits_[i] = reinterpret_cast<std::uintptr_t>(v);
    } else if constexpr (std::is_floating_point_v<T>) {
      kinds_[i] = Kind::Float;
      bits_[i] = std::bit_cast<std::uint64_t>(static_cast<double>(v));
    } else {
      kinds_[i] = Kind::Int;
      bits_[i] = static_cast<std::uint64_t>(static_cast<std::int64_t>(v));
    }
  }

  std::uint8_t count_ = 0;  // of the arguments in place
  std::array<Kind, INLINE> kinds_{};
  std::array<std::uint64_t, INLINE> bits_{};
  std::vector<GlArg> spill_;  // every argument, when they are not kept in place
};

struct GlCall {
  std::string_view name;  // the function's name, a text of static storage
  GlArgs args;
  std::optional<std::int64_t> result;  // generated or queried value, where there is one

  // "glBindTexture(3553, 4)", "glGenTextures(1) -> 4", "glGetUniformLocation(3, \"Model\") -> 1".
  // Pointers print as their value when small (buffer offsets), "null", or "ptr".
  std::string str() const;
  std::int64_t int_arg(std::size_t i) const { return std::get<std::int64_t>(args.at(i)); }
  const void* ptr_arg(std::size_t i) const { return std::get<const void*>(args.at(i)); }
};

class RecordingGl {
 public:
  RecordingGl();
  ~RecordingGl();
  RecordingGl(const RecordingGl&) = delete;
  RecordingGl& operator=(const RecordingGl&) = delete;

  // --- what the fake answers -------------------------------------------------------------
  std::optional<std::string> version = std::string("4.5 (Core Profile) Mesa 22.3.6");
  gl::GLint framebuffer_binding = 0;  // GL_FRAMEBUFFER_BINDING
  gl::GLint max_samples = 0;          // GL_MAX_SAMPLES
  // Whether a shader compiles, by GL shader type and source; compiles by default.
  std::function<bool(gl::GLenum type, std::string_view source)> compiles;
  std::string compile_log;  // the info log of a failed compile
  bool links = true;
  std::string link_log;
  // glGetAttribLocation / glGetUniformLocation answers; unknown names give -1.
  std::map<std::string, gl::GLint, std::less<>> attrib_locations;
  std::map<std::string, gl::GLint, std::less<>> uniform_locations;
  gl::GLuint next_name = 1;  // every glGen*/glCreate* hands out the next name

  // --- what was called -------------------------------------------------------------------
  std::vector<GlCall> calls;
  std::vector<std::string> log() const;                       // str() of each call
  std::vector<std::string> log(std::string_view name) const;  // of the calls with that name
  std::size_t count(std::string_view name) const;
  void clear() { calls.clear(); }

  // The table in use; tests may empty entries to play a driver that lacks them.
  gl::GlFunctions& table() { return table_; }

  static RecordingGl& active();

 private:
  friend struct FakeAccess;
  struct ShaderInfo {
    gl::GLenum type = 0;
    std::string source;
  };
  std::map<gl::GLuint, ShaderInfo> shaders_;
  gl::GlFunctions table_;
  gl::GlFunctions* previous_ = nullptr;
};

}  // namespace window::testing
