#include "window/native/gl/gl_functions.h"

#include <string>

#include "log/log.h"
#include "support/panic.h"

#include "window/text.h"

namespace window::gl {

namespace {
GlFunctions g_process_table;
}

namespace detail {
GlFunctions* current_table = &g_process_table;

void missing_entry_point() { support::panic(std::string(support::panic_text::unwrap_none)); }
}  // namespace detail

GlFunctions& process_gl_table() { return g_process_table; }

GlFunctions* install_gl_table(GlFunctions* table) {
  GlFunctions* previous = detail::current_table;
  detail::current_table = table;
  return previous;
}

void load_gl_functions(const GlProcLookup& lookup, GlFunctions& table) {
  auto load = [&](auto& entry, std::string_view name) {
    std::string zname(name);
    void* proc = lookup(zname.c_str());
    // Drivers leave out entry points of versions or extensions they lack; one that is
    // missing matters only if it is called, which stops the program. A note for the log,
    // as standard output is the program's.
    if (proc == nullptr) QUIL_WARN("window", "Load GL func \"{}\" failed.", zname);
    entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(proc);
  };
#define TARVO_GL_LOAD(ret, name, params, args) load(table.name, #name);
  TARVO_GL_FUNCTIONS(TARVO_GL_LOAD)
#undef TARVO_GL_LOAD
}

bool is_gl2_class_version(std::string_view version) {
  return version.empty() || version.starts_with("2") || version.starts_with("OpenGL ES 2");
}

bool is_gl2_class() {
  const GLubyte* raw = glGetString(GL_VERSION);
  std::string_view version;
  if (raw != nullptr) version = reinterpret_cast<const char*>(raw);
  support::check(is_valid_utf8(version), support::panic_text::unwrap_err);
  // A note for the log, not a line of the program's output.
  QUIL_INFO("window", "GL_VERSION: {}", version);
  return is_gl2_class_version(version);
}

}  // namespace window::gl
