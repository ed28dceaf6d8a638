/*
 * Turns one macro list of GL entry points into three things that stay in step: the pointer table
 * GlFunctions, the name array gl_function_names, and a free function per entry with the GL name
 * itself. Control starts with load_gl_functions, which fills a table through a caller-supplied
 * lookup; after that, code in this namespace calls glClear and the rest as ordinary functions,
 * each reaching its pointer through detail::current_table. That pointer is the shared state:
 * install_gl_table swaps it and hands back the previous table, so a caller can restore it
 * afterwards. Loading must come before the first wrapper call, and before is_gl2_class, which
 * reads the version through the table.
 */
#pragma once
// The GL function table: every GL call of the program goes through one of these entries,
// loaded by name once the context is current. The table is a plain struct of function
// pointers so tests can install a recording fake in its place (window/testing/recording_gl.h).

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>

#include "window/native/gl/gl_types.h"

namespace window::gl {

// X(return type, name, parameter list, argument list), in load order.
#define TARVO_GL_FUNCTIONS(X)                                                                                \
  X(const GLubyte*, glGetString, (GLenum name), (name))                                                      \
  X(void, glFramebufferTextureLayer,                                                                         \
    (GLenum target, GLenum attachment, GLuint texture, GLint level, GLint layer),                            \
    (target, attachment, texture, level, layer))                                                             \
  X(void, glGenFramebuffers, (GLsizei n, GLuint * ids), (n, ids))                                            \
  X(void, glBindFramebuffer, (GLenum target, GLuint id), (target, id))                                       \
  X(void, glBindRenderbuffer, (GLenum target, GLuint id), (target, id))                                      \
  X(void, glDeleteRenderbuffers, (GLsizei n, const GLuint* ids), (n, ids))                                   \
  X(void, glUniform4fv, (GLint loc, GLsizei count, const GLfloat* v), (loc, count, v))                       \
  X(void, glUniform3fv, (GLint loc, GLsizei count, const GLfloat* v), (loc, count, v))                       \
  X(void, glUniform2fv, (GLint loc, GLsizei count, const GLfloat* v), (loc, count, v))                       \
  X(void, glUniform1fv, (GLint loc, GLsizei count, const GLfloat* v), (loc, count, v))                       \
  X(void, glUniform1iv, (GLint loc, GLsizei count, const GLint* v), (loc, count, v))                         \
  X(void, glUniform2iv, (GLint loc, GLsizei count, const GLint* v), (loc, count, v))                         \
  X(void, glUniform3iv, (GLint loc, GLsizei count, const GLint* v), (loc, count, v))                         \
  X(void, glUniform4iv, (GLint loc, GLsizei count, const GLint* v), (loc, count, v))                         \
  X(void, glUniform1i, (GLint loc, GLint a), (loc, a))                                                       \
  X(void, glUniform2i, (GLint loc, GLint a, GLint b), (loc, a, b))                                           \
  X(void, glUniform3i, (GLint loc, GLint a, GLint b, GLint c), (loc, a, b, c))                               \
  X(void, glUniform4i, (GLint loc, GLint a, GLint b, GLint c, GLint d), (loc, a, b, c, d))                   \
  X(void, glUniform1f, (GLint loc, GLfloat a), (loc, a))                                                     \
  X(void, glUniform2f, (GLint loc, GLfloat a, GLfloat b), (loc, a, b))                                       \
  X(void, glUniform3f, (GLint loc, GLfloat a, GLfloat b, GLfloat c), (loc, a, b, c))                         \
  X(void, glUniform4f, (GLint loc, GLfloat a, GLfloat b, GLfloat c, GLfloat d), (loc, a, b, c, d))           \
  X(void, glUseProgram, (GLuint program), (program))                                                         \
  X(void, glShaderSource,                                                                                    \
    (GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths),                      \
    (shader, count, strings, lengths))                                                                       \
  X(void, glLinkProgram, (GLuint program), (program))                                                        \
  X(void, glPixelStorei, (GLenum pname, GLint param), (pname, param))                                        \
  X(GLint, glGetUniformLocation, (GLuint program, const GLchar* name), (program, name))                      \
  X(void, glGetShaderiv, (GLuint shader, GLenum pname, GLint * out), (shader, pname, out))                   \
  X(void, glGetProgramInfoLog, (GLuint program, GLsizei size, GLsizei * length, GLchar * log),               \
    (program, size, length, log))                                                                            \
  X(GLint, glGetAttribLocation, (GLuint program, const GLchar* name), (program, name))                       \
  X(void, glDisableVertexAttribArray, (GLuint index), (index))                                               \
  X(void, glDeleteShader, (GLuint shader), (shader))                                                         \
  X(void, glDeleteProgram, (GLuint program), (program))                                                      \
  X(void, glCompileShader, (GLuint shader), (shader))                                                        \
  X(void, glStencilFuncSeparate, (GLenum face, GLenum func, GLint ref, GLuint mask),                         \
    (face, func, ref, mask))                                                                                 \
  X(void, glStencilOpSeparate, (GLenum face, GLenum sfail, GLenum dpfail, GLenum dppass),                    \
    (face, sfail, dpfail, dppass))                                                                           \
  X(void, glRenderbufferStorageMultisample,                                                                  \
    (GLenum target, GLsizei samples, GLenum format, GLsizei width, GLsizei height),                          \
    (target, samples, format, width, height))                                                                \
  X(void, glGenerateMipmap, (GLenum target), (target))                                                       \
  X(void, glDrawBuffers, (GLsizei n, const GLenum* bufs), (n, bufs))                                         \
  X(void, glVertexAttribDivisor, (GLuint index, GLuint divisor), (index, divisor))                           \
  X(void, glBufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, const void* data),              \
    (target, offset, size, data))                                                                            \
  X(void, glGenBuffers, (GLsizei n, GLuint * ids), (n, ids))                                                 \
  X(GLenum, glCheckFramebufferStatus, (GLenum target), (target))                                             \
  X(void, glFramebufferRenderbuffer, (GLenum target, GLenum attachment, GLenum rbtarget, GLuint rb),         \
    (target, attachment, rbtarget, rb))                                                                      \
  X(void, glCompressedTexImage2D,                                                                            \
    (GLenum target, GLint level, GLenum format, GLsizei width, GLsizei height, GLint border, GLsizei size,   \
     const void* data),                                                                                      \
    (target, level, format, width, height, border, size, data))                                              \
  X(void, glCompressedTexImage3D,                                                                            \
    (GLenum target, GLint level, GLenum format, GLsizei width, GLsizei height, GLsizei depth, GLint border,  \
     GLsizei size, const void* data),                                                                        \
    (target, level, format, width, height, depth, border, size, data))                                       \
  X(void, glActiveTexture, (GLenum unit), (unit))                                                            \
  X(void, glTexSubImage3D,                                                                                   \
    (GLenum target, GLint level, GLint x, GLint y, GLint z, GLsizei width, GLsizei height, GLsizei depth,    \
     GLenum format, GLenum type, const void* data),                                                          \
    (target, level, x, y, z, width, height, depth, format, type, data))                                      \
  X(void, glUniformMatrix2fv, (GLint loc, GLsizei count, GLboolean transpose, const GLfloat* v),             \
    (loc, count, transpose, v))                                                                              \
  X(void, glUniformMatrix3fv, (GLint loc, GLsizei count, GLboolean transpose, const GLfloat* v),             \
    (loc, count, transpose, v))                                                                              \
  X(void, glUniformMatrix4fv, (GLint loc, GLsizei count, GLboolean transpose, const GLfloat* v),             \
    (loc, count, transpose, v))                                                                              \
  X(void, glRenderbufferStorage, (GLenum target, GLenum format, GLsizei width, GLsizei height),              \
    (target, format, width, height))                                                                         \
  X(void, glPolygonOffset, (GLfloat factor, GLfloat units), (factor, units))                                 \
  X(void, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const void* offset),                     \
    (mode, count, type, offset))                                                                             \
  X(void, glDeleteFramebuffers, (GLsizei n, const GLuint* ids), (n, ids))                                    \
  X(void, glBlendEquationSeparate, (GLenum rgb, GLenum alpha), (rgb, alpha))                                 \
  X(void, glDeleteTextures, (GLsizei n, const GLuint* ids), (n, ids))                                        \
  X(void, glGetProgramiv, (GLuint program, GLenum pname, GLint * out), (program, pname, out))                \
  X(void, glBindTexture, (GLenum target, GLuint id), (target, id))                                           \
  X(void, glTexImage3D,                                                                                      \
    (GLenum target, GLint level, GLint internal, GLsizei width, GLsizei height, GLsizei depth, GLint border, \
     GLenum format, GLenum type, const void* data),                                                          \
    (target, level, internal, width, height, depth, border, format, type, data))                             \
  X(GLuint, glCreateShader, (GLenum type), (type))                                                           \
  X(void, glTexSubImage2D,                                                                                   \
    (GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,             \
     GLenum type, const void* data),                                                                         \
    (target, level, x, y, width, height, format, type, data))                                                \
  X(void, glCopyTexImage2D,                                                                                  \
    (GLenum target, GLint level, GLenum format, GLint x, GLint y, GLsizei width, GLsizei height,             \
     GLint border),                                                                                          \
    (target, level, format, x, y, width, height, border))                                                    \
  X(void, glClearDepthf, (GLfloat depth), (depth))                                                           \
  X(void, glClearDepth, (GLdouble depth), (depth))                                                           \
  X(void, glFramebufferTexture2D,                                                                            \
    (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level),                       \
    (target, attachment, textarget, texture, level))                                                         \
  X(GLuint, glCreateProgram, (), ())                                                                         \
  X(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))              \
  X(void, glDeleteBuffers, (GLsizei n, const GLuint* ids), (n, ids))                                         \
  X(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))                     \
  X(void, glDrawElementsInstanced,                                                                           \
    (GLenum mode, GLsizei count, GLenum type, const void* offset, GLsizei instances),                        \
    (mode, count, type, offset, instances))                                                                  \
  X(void, glVertexAttribPointer,                                                                             \
    (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* offset),       \
    (index, size, type, normalized, stride, offset))                                                         \
  X(void, glDisable, (GLenum cap), (cap))                                                                    \
  X(void, glColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a))                   \
  X(void, glBindBuffer, (GLenum target, GLuint id), (target, id))                                            \
  X(void, glBindVertexArray, (GLuint id), (id))                                                              \
  X(void, glDeleteVertexArrays, (GLsizei n, const GLuint* ids), (n, ids))                                    \
  X(void, glDepthMask, (GLboolean flag), (flag))                                                             \
  X(void, glDrawArraysInstanced, (GLenum mode, GLint first, GLsizei count, GLsizei instances),               \
    (mode, first, count, instances))                                                                         \
  X(void, glClearStencil, (GLint value), (value))                                                            \
  X(void, glScissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))               \
  X(void, glGenRenderbuffers, (GLsizei n, GLuint * ids), (n, ids))                                           \
  X(void, glBufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage),                    \
    (target, size, data, usage))                                                                             \
  X(void, glBlendFuncSeparate, (GLenum srgb, GLenum drgb, GLenum salpha, GLenum dalpha),                     \
    (srgb, drgb, salpha, dalpha))                                                                            \
  X(void, glTexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param))               \
  X(void, glGetIntegerv, (GLenum pname, GLint * out), (pname, out))                                          \
  X(void, glEnable, (GLenum cap), (cap))                                                                     \
  X(void, glBlitFramebuffer,                                                                                 \
    (GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0, GLint dx1, GLint dy1,                 \
     GLbitfield mask, GLenum filter),                                                                        \
    (sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter))                                                  \
  X(void, glStencilMask, (GLuint mask), (mask))                                                              \
  X(void, glStencilMaskSeparate, (GLenum face, GLuint mask), (face, mask))                                   \
  X(void, glAttachShader, (GLuint program, GLuint shader), (program, shader))                                \
  X(GLenum, glGetError, (), ())                                                                              \
  X(void, glClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))                          \
  X(void, glBlendColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))                          \
  X(void, glTexParameterf, (GLenum target, GLenum pname, GLfloat param), (target, pname, param))             \
  X(void, glTexParameterfv, (GLenum target, GLenum pname, const GLfloat* params), (target, pname, params))   \
  X(void, glGetShaderInfoLog, (GLuint shader, GLsizei size, GLsizei * length, GLchar * log),                 \
    (shader, size, length, log))                                                                             \
  X(void, glDepthFunc, (GLenum func), (func))                                                                \
  X(void, glStencilOp, (GLenum sfail, GLenum dpfail, GLenum dppass), (sfail, dpfail, dppass))                \
  X(void, glStencilFunc, (GLenum func, GLint ref, GLuint mask), (func, ref, mask))                           \
  X(void, glEnableVertexAttribArray, (GLuint index), (index))                                                \
  X(void, glBlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor))                                 \
  X(void, glReadBuffer, (GLenum mode), (mode))                                                               \
  X(void, glClear, (GLbitfield mask), (mask))                                                                \
  X(void, glTexImage2D,                                                                                      \
    (GLenum target, GLint level, GLint internal, GLsizei width, GLsizei height, GLint border, GLenum format, \
     GLenum type, const void* data),                                                                         \
    (target, level, internal, width, height, border, format, type, data))                                    \
  X(void, glGenVertexArrays, (GLsizei n, GLuint * ids), (n, ids))                                            \
  X(void, glFrontFace, (GLenum mode), (mode))                                                                \
  X(void, glCullFace, (GLenum mode), (mode))                                                                 \
  X(void, glGenTextures, (GLsizei n, GLuint * ids), (n, ids))                                                \
  X(void, glReadPixels,                                                                                      \
    (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* data),               \
    (x, y, width, height, format, type, data))                                                               \
  X(void, glBeginQuery, (GLenum target, GLuint id), (target, id))                                            \
  X(void, glDeleteQueries, (GLsizei n, const GLuint* ids), (n, ids))                                         \
  X(void, glEndQuery, (GLenum target), (target))                                                             \
  X(void, glGenQueries, (GLsizei n, GLuint * ids), (n, ids))                                                 \
  X(void, glGetQueryObjectiv, (GLuint id, GLenum pname, GLint * out), (id, pname, out))                      \
  X(void, glGetQueryObjectui64v, (GLuint id, GLenum pname, GLuint64 * out), (id, pname, out))                \
  X(void, glFlush, (), ())                                                                                   \
  X(void, glFinish, (), ())                                                                                  \
  X(void*, glMapBuffer, (GLenum target, GLenum access), (target, access))                                    \
  X(GLboolean, glUnmapBuffer, (GLenum target), (target))

// One entry per GL entry point, empty until loaded. A driver that lacks a function leaves
// its entry empty; only calling it fails.
struct GlFunctions {
// Builds a function-pointer member out of one list entry: X(void, glUseProgram, (GLuint program),
// (program)) becomes `void(*glUseProgram)(GLuint program) = nullptr;`. The parameter list brings
// its own parentheses, which is why none are written around params, and why an entry without
// parameters still has to pass (). The argument list is not used here but must be accepted, since
// every expansion of the list hands over four arguments. The nullptr initialiser is what makes an
// entry that was never filled detectable; without it a default-initialised local table would hold
// indeterminate pointers, and the null test in the wrappers would mean nothing.
#define TARVO_GL_MEMBER(ret, name, params, args) ret(*name) params = nullptr;
  // Members are declared in list order, the same order as gl_function_names, so the first name,
  // glGetString, belongs to the first member and the last, glUnmapBuffer, to the last. Reordering
  // the list moves both together. The same name can't be listed twice, because that would declare
  // the member twice and fail to compile. A table built by hand needs only the entries its user
  // will call; the others stay null and are caught by the wrappers. The members share their names
  // with the free functions below, which is no conflict since they live in the scope of the
  // struct.
  TARVO_GL_FUNCTIONS(TARVO_GL_MEMBER)
#undef TARVO_GL_MEMBER
};

// The entry-point names in load order.
inline constexpr std::array gl_function_names = {
#define TARVO_GL_NAME(ret, name, params, args) std::string_view{#name},
    TARVO_GL_FUNCTIONS(TARVO_GL_NAME)
#undef TARVO_GL_NAME
};
// The array's size is deduced from the number of expanded initialisers, so this check counts the
// list entries at compile time. Adding or removing an entry stops the build until the number here
// is changed as well: with one more X(...) line the size is 121 and the assertion fails. It checks
// the count alone, so replacing one function with another, or changing a signature, passes
// unnoticed; a signature has to be checked by hand against the GL function it names, because the
// lookup returns an untyped void* that carries no type to compare. Each view covers a string
// literal, so its data() is null-terminated and fits a lookup that takes const char*.
static_assert(gl_function_names.size() == 120);

namespace detail {
// The table every wrapper calls through. Starts at the process table; tests point it at a fake.
extern GlFunctions* current_table;
// Called by a wrapper whose entry is null. It must really never return: the wrapper's next
// statement calls through that same null pointer, and returning from a function marked
// [[noreturn]] is undefined behaviour in itself. A replacement therefore has to end the program or
// leave by throwing, not just log and carry on. It takes no argument, so the wrapper does not tell
// it which entry was empty. Being declared here and defined elsewhere lets the inline wrappers
// share one out-of-line failure path.
[[noreturn]] void missing_entry_point();
}  // namespace detail

// The process-wide table that load_gl_functions fills.
GlFunctions& process_gl_table();

// Makes `table` the one the wrappers call through and returns the one that was in place.
GlFunctions* install_gl_table(GlFunctions* table);

// Looks up one entry point by name; null when the driver has none.
using GlProcLookup = std::function<void*(const char* name)>;

// Fills `table` (the process table by default) with each of the 120 names, in load order.
// A name the lookup cannot find is logged (warning, target "window": "Load GL func "<name>"
// failed.") and leaves its entry empty.
void load_gl_functions(const GlProcLookup& lookup, GlFunctions& table = process_gl_table());

// Reads GL_VERSION through the table, prints "GL_VERSION: <text>" on standard output and tells
// whether the context is GL2-class (see is_gl2_class_version). A null version counts as empty.
bool is_gl2_class();

// An empty version text, or one starting with "2" or with "OpenGL ES 2", is GL2-class.
bool is_gl2_class_version(std::string_view version);

// One wrapper per entry: calls through the installed table; an empty entry stops the program.
#define TARVO_GL_WRAPPER(ret, name, params, args)     \
  inline ret name params {                            \
    auto fn = detail::current_table->name;            \
    if (fn == nullptr) detail::missing_entry_point(); \
    return fn args;                                   \
  }
// For glUniform2f this yields `inline void glUniform2f(GLint loc, GLfloat a, GLfloat b)`, ending
// in `return fn(loc, a, b);`. Returning a void expression from a void function is legal, so one
// macro body serves both kinds of entry. The names in the argument list must match those in the
// parameter list, or the wrapper won't compile. The table is looked up anew on each call, so a
// table installed between two calls serves the second one. The local fn makes the test and the
// call use the same pointer. Only the entry is tested, not current_table, so the installed table
// must be non-null and outlive its use.
TARVO_GL_FUNCTIONS(TARVO_GL_WRAPPER)
#undef TARVO_GL_WRAPPER

}  // namespace window::gl
