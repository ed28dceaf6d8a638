/*
 * Builds a GL function table whose entries append a GlCall to the active RecordingGl instead of
 * reaching a driver. The constructor first gives each listed function a generic recorder that
 * returns zero, then replaces those whose callers need an answer, such as object names, compile
 * and link status, info logs and locations. Table entries are plain function pointers without an
 * object, so they find the recorder through g_active. GlArgs packs the arguments, and GlCall::str
 * turns a record into the text that log() returns.
 */
#include "window/testing/recording_gl.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <type_traits>

#include <fmt/format.h>
#include "support/panic.h"

#include "window/text.h"

namespace window::testing {

using namespace gl;

namespace {

// Not owned: the constructor sets it and the destructor clears it, so it is non-null exactly while
// a recorder is installed.
RecordingGl* g_active = nullptr;

// The generic fake: it records the call and returns a zero or null R, or nothing for void.
template <class R>
struct Recorder {
  // Filled from a stringized macro argument, a literal, so the view stays valid in recorded calls.
  std::string_view name;
  template <class... A>
  R operator()(A... a) const {
    RecordingGl::active().calls.push_back(GlCall{name, GlArgs::of(a...), std::nullopt});
    if constexpr (!std::is_void_v<R>) return R{};
  }
};

// params and args bring their own parentheses, so the body expands to a Recorder object called
// directly with the function's arguments.
#define TARVO_FAKE_DEFAULT(ret, name, params, args) \
  ret fake_##name params { return Recorder<ret>{#name} args; }
TARVO_GL_FUNCTIONS(TARVO_FAKE_DEFAULT)
#undef TARVO_FAKE_DEFAULT

GlCall& push(std::string_view name, GlArgs args, std::optional<std::int64_t> result = {}) {
  auto& calls = RecordingGl::active().calls;
  calls.push_back(GlCall{name, std::move(args), result});
  // The reference lasts only until the next call is recorded, since growing the vector may move
  // its elements.
  return calls.back();
}

}  // namespace

// RecordingGl names this struct as a friend, which opens shaders_ to the fakes. It must stay
// outside the unnamed namespace, or it would be a different type from the befriended one.
struct FakeAccess {
  // Names are consecutive and shared by all object kinds. With next_name at 4 and n = 2 the ids
  // are 4 and 5, and the recorded result is the first, 4.
  static GLuint gen(const char* name, GLsizei n, GLuint* ids) {
    auto& gl = RecordingGl::active();
    GLuint first = gl.next_name;
    for (GLsizei i = 0; i < n; ++i) ids[i] = gl.next_name++;
    push(name, {std::int64_t{n}}, first);
    return first;
  }
  static void del(const char* name, GLsizei n, const GLuint* ids) {
    // Only the count and the first id are recorded: deleting 7 and 8 logs (2, 7). The check on n
    // keeps an empty array from being read.
    push(name, {std::int64_t{n}, std::int64_t{n > 0 ? ids[0] : 0}});
  }
  static GLuint create_shader(GLenum type) {
    auto& gl = RecordingGl::active();
    GLuint id = gl.next_name++;
    gl.shaders_[id].type = type;
    push("glCreateShader", {std::int64_t{type}}, id);
    return id;
  }
  static void shader_source(GLuint shader, GLsizei count, const GLchar* const* strings,
                            const GLint* lengths) {
    std::string text;
    for (GLsizei i = 0; i < count; ++i) {
      // As in GL, a null lengths array or a negative entry means the string ends at its null
      // character.
      if (lengths != nullptr && lengths[i] >= 0) {
        text.append(strings[i], static_cast<std::size_t>(lengths[i]));
      } else {
        text.append(strings[i]);
      }
    }
    // Stored by copy first, because the next statement moves the text into the record.
    RecordingGl::active().shaders_[shader].source = text;
    push("glShaderSource", {std::int64_t{shader}, std::move(text)});
  }
  static void get_shaderiv(GLuint shader, GLenum pname, GLint* out) {
    auto& gl = RecordingGl::active();
    const auto& info = gl.shaders_[shader];
    // The verdict is computed at each query, not at glCompileShader, so the callback may run
    // several times for one shader. An id never created counts as type 0 with an empty source.
    bool ok = !gl.compiles || gl.compiles(info.type, info.source);
    GLint value = 0;
    if (pname == GL_COMPILE_STATUS) value = ok ? 1 : 0;
    if (pname == GL_INFO_LOG_LENGTH) {
      // GL counts the terminating null in the log length: a log of "bad" reports 4, an absent one
      // 0.
      value = ok || gl.compile_log.empty() ? 0 : static_cast<GLint>(gl.compile_log.size() + 1);
    }
    *out = value;
    push("glGetShaderiv", {std::int64_t{shader}, std::int64_t{pname}}, value);
  }
  static void get_programiv(GLuint program, GLenum pname, GLint* out) {
    auto& gl = RecordingGl::active();
    GLint value = 0;
    // One setting answers for all programs, whatever shaders they hold.
    if (pname == GL_LINK_STATUS) value = gl.links ? 1 : 0;
    if (pname == GL_INFO_LOG_LENGTH) {
      value = gl.links || gl.link_log.empty() ? 0 : static_cast<GLint>(gl.link_log.size() + 1);
    }
    *out = value;
    push("glGetProgramiv", {std::int64_t{program}, std::int64_t{pname}}, value);
  }
  // Truncates like GL: "error" with a size of 5 is written as "erro" plus the null, and length
  // becomes 4, without the null. A size of 0 or less leaves both outputs untouched.
  static void copy_log(const std::string& log, GLsizei size, GLsizei* length, GLchar* out) {
    if (size <= 0) return;
    std::size_t n = std::min(log.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(out, log.data(), n);
    out[n] = '\0';
    if (length != nullptr) *length = static_cast<GLsizei>(n);
  }
  static void shader_info_log(GLuint shader, GLsizei size, GLsizei* length, GLchar* out) {
    copy_log(RecordingGl::active().compile_log, size, length, out);
    push("glGetShaderInfoLog", {std::int64_t{shader}, std::int64_t{size}});
  }
  static void program_info_log(GLuint program, GLsizei size, GLsizei* length, GLchar* out) {
    copy_log(RecordingGl::active().link_log, size, length, out);
    push("glGetProgramInfoLog", {std::int64_t{program}, std::int64_t{size}});
  }
  static GLint location(const char* call, const std::map<std::string, GLint, std::less<>>& table,
                        GLuint program, const GLchar* name) {
    // The map's transparent comparison finds the name without building a string. The program is
    // recorded but doesn't affect the answer.
    auto it = table.find(std::string_view(name));
    GLint loc = it == table.end() ? -1 : it->second;
    push(call, {std::int64_t{program}, std::string(name)}, loc);
    return loc;
  }
};

namespace {

const GLubyte* fake_get_string(GLenum name) {
  auto& gl = RecordingGl::active();
  push("glGetString", {std::int64_t{name}});
  // The pointer leads into the version member itself, so it holds only until a test changes that
  // string. An empty optional plays a driver that returns null.
  if (name == GL_VERSION && gl.version) return reinterpret_cast<const GLubyte*>(gl.version->c_str());
  return nullptr;
}

void fake_get_integerv(GLenum pname, GLint* out) {
  // Any other query answers 0 and writes a single integer, even for parameters that have several
  // values in real GL.
  GLint value = pname == GL_FRAMEBUFFER_BINDING ? RecordingGl::active().framebuffer_binding
                : pname == 0x8D57               ? RecordingGl::active().max_samples  // GL_MAX_SAMPLES
                                                : 0;
  *out = value;
  push("glGetIntegerv", {std::int64_t{pname}}, value);
}

GLenum fake_check_framebuffer_status(GLenum target) {
  push("glCheckFramebufferStatus", {std::int64_t{target}}, GL_FRAMEBUFFER_COMPLETE);
  return GL_FRAMEBUFFER_COMPLETE;
}

GLuint fake_create_program() {
  GLuint id = RecordingGl::active().next_name++;
  push("glCreateProgram", {}, id);
  return id;
}

}  // namespace

RecordingGl::RecordingGl() {
  // Checked before anything is changed, so a refused second recorder leaves the installed table
  // alone.
  support::check(g_active == nullptr, "only one RecordingGl may be active at a time");
// This pass fills the whole table and must come first; run later, it would overwrite the special
// fakes below.
#define TARVO_FAKE_INSTALL(ret, name, params, args) table_.name = &fake_##name;
  TARVO_GL_FUNCTIONS(TARVO_FAKE_INSTALL)
#undef TARVO_FAKE_INSTALL
#define TARVO_FAKE_GEN(name) table_.name = [](GLsizei n, GLuint* ids) { FakeAccess::gen(#name, n, ids); };
#define TARVO_FAKE_DEL(name) \
  table_.name = [](GLsizei n, const GLuint* ids) { FakeAccess::del(#name, n, ids); };
  TARVO_FAKE_GEN(glGenFramebuffers)
  TARVO_FAKE_GEN(glGenBuffers)
  TARVO_FAKE_GEN(glGenTextures)
  TARVO_FAKE_GEN(glGenVertexArrays)
  TARVO_FAKE_GEN(glGenRenderbuffers)
  TARVO_FAKE_GEN(glGenQueries)
  TARVO_FAKE_DEL(glDeleteFramebuffers)
  TARVO_FAKE_DEL(glDeleteBuffers)
  TARVO_FAKE_DEL(glDeleteTextures)
  TARVO_FAKE_DEL(glDeleteVertexArrays)
  TARVO_FAKE_DEL(glDeleteRenderbuffers)
  TARVO_FAKE_DEL(glDeleteQueries)
#undef TARVO_FAKE_GEN
#undef TARVO_FAKE_DEL
  table_.glGetString = &fake_get_string;
  table_.glGetIntegerv = &fake_get_integerv;
  table_.glCheckFramebufferStatus = &fake_check_framebuffer_status;
  table_.glCreateProgram = &fake_create_program;
  table_.glCreateShader = &FakeAccess::create_shader;
  table_.glShaderSource = &FakeAccess::shader_source;
  table_.glGetShaderiv = &FakeAccess::get_shaderiv;
  table_.glGetProgramiv = &FakeAccess::get_programiv;
  table_.glGetShaderInfoLog = &FakeAccess::shader_info_log;
  table_.glGetProgramInfoLog = &FakeAccess::program_info_log;
  // Without captures the lambda converts to a plain function pointer. It looks up the map at call
  // time, so tests can add locations after construction.
  table_.glGetUniformLocation = [](GLuint program, const GLchar* name) {
    return FakeAccess::location("glGetUniformLocation", active().uniform_locations, program, name);
  };
  table_.glGetAttribLocation = [](GLuint program, const GLchar* name) {
    return FakeAccess::location("glGetAttribLocation", active().attrib_locations, program, name);
  };
  // Set before the table is installed, as any call through the table needs an active recorder.
  g_active = this;
  previous_ = install_gl_table(&table_);
}

RecordingGl::~RecordingGl() {
  // The old table returns before g_active is cleared, so no installed entry is left without a
  // recorder.
  install_gl_table(previous_);
  g_active = nullptr;
}

RecordingGl& RecordingGl::active() {
  support::check(g_active != nullptr, "no RecordingGl is active");
  return *g_active;
}

GlArgs::GlArgs(std::initializer_list<GlArg> args) {
  // An empty list also counts as in place, with count_ at 0. An empty spill_ therefore reliably
  // means that the arguments are in the arrays.
  const bool in_place = args.size() <= INLINE && std::none_of(args.begin(), args.end(), [](const GlArg& a) {
                          return std::holds_alternative<std::string>(a);
                        });
  if (!in_place) {
    spill_.assign(args);
    return;
  }
  for (const GlArg& a : args) {
    std::visit(
        [this](const auto& v) {
          // visit compiles this for the string alternative too, which put couldn't convert; the
          // test above ensures that no string gets here at run time.
          if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, std::string>) put(v);
        },
        a);
  }
}

GlArg GlArgs::at(std::size_t i) const {
  if (!spill_.empty()) return spill_.at(i);
  if (i >= count_) throw std::out_of_range(fmt::format("GlArgs::at: {} >= {}", i, count_));
  switch (kinds_[i]) {
    case Kind::Pointer:
      return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(bits_[i]));
    case Kind::Float:
      return std::bit_cast<double>(bits_[i]);
    case Kind::Int:
      break;
  }
  // The cast back to signed restores negative values: -1 was stored as 64 one bits.
  return static_cast<std::int64_t>(bits_[i]);
}

std::string GlCall::str() const {
  std::string out(name);
  out += "(";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) out += ", ";
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::int64_t>) {
            out += fmt::format("{}", v);
          } else if constexpr (std::is_same_v<T, double>) {
            out += fmt::format("{}", v);
          } else if constexpr (std::is_same_v<T, std::string>) {
            out += debug_quoted(v);
          } else {
            auto value = reinterpret_cast<std::uintptr_t>(v);
            if (v == nullptr) {
              out += "null";
            } else if (value <= 0xFFFFFFFFu) {
              out += fmt::format("{}", value);
            } else {
              out += "ptr";
            }
          }
        },
        args[i]);
  }
  out += ")";
  if (result) out += fmt::format(" -> {}", *result);
  return out;
}

std::vector<std::string> RecordingGl::log() const {
  std::vector<std::string> out;
  for (const auto& call : calls) out.push_back(call.str());
  return out;
}

std::vector<std::string> RecordingGl::log(std::string_view name) const {
  std::vector<std::string> out;
  for (const auto& call : calls) {
    // Matches the full name including its gl prefix, and keeps the order of the calls.
    if (call.name == name) out.push_back(call.str());
  }
  return out;
}

std::size_t RecordingGl::count(std::string_view name) const {
  std::size_t n = 0;
  for (const auto& call : calls) n += call.name == name ? 1 : 0;
  return n;
}

}  // namespace window::testing
