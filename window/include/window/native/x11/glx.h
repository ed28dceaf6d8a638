#pragma once
// Includes Xlib, whose macros (Always, None, Bool, ...) clash with ordinary names: include
// this after every other window header.
// GLX through libGL.so.1 loaded at run time: the entry points as a swappable table, the
// framebuffer-configuration choice and the context creation.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>
#include <optional>
#include <string>

#include "window/pixel_format.h"

namespace window::x11 {

using GLXFBConfig = struct __GLXFBConfigRec*;
using GLXContext = struct __GLXcontextRec*;
using GLXDrawable = XID;

inline constexpr int GLX_DOUBLEBUFFER = 5;
inline constexpr int GLX_RED_SIZE = 8;
inline constexpr int GLX_GREEN_SIZE = 9;
inline constexpr int GLX_BLUE_SIZE = 10;
inline constexpr int GLX_ALPHA_SIZE = 11;
inline constexpr int GLX_DEPTH_SIZE = 12;
inline constexpr int GLX_STENCIL_SIZE = 13;
inline constexpr int GLX_CONFIG_CAVEAT = 0x20;
inline constexpr int GLX_SLOW_CONFIG = 0x8001;
inline constexpr int GLX_VISUAL_ID = 0x800B;
inline constexpr int GLX_DRAWABLE_TYPE = 0x8010;
inline constexpr int GLX_RENDER_TYPE = 0x8011;
inline constexpr int GLX_X_RENDERABLE = 0x8012;
inline constexpr int GLX_WINDOW_BIT = 0x1;
inline constexpr int GLX_RGBA_BIT = 0x1;
inline constexpr int GLX_SAMPLES = 100001;
inline constexpr int GLXBadProfileARB = 13;

struct GlxFunctions {
  Bool (*glXQueryExtension)(Display*, int* error_base, int* event_base) = nullptr;
  const char* (*glXQueryExtensionsString)(Display*, int screen) = nullptr;
  GLXFBConfig* (*glXGetFBConfigs)(Display*, int screen, int* count) = nullptr;
  int (*glXGetFBConfigAttrib)(Display*, GLXFBConfig, int attribute, int* value) = nullptr;
  XVisualInfo* (*glXGetVisualFromFBConfig)(Display*, GLXFBConfig) = nullptr;
  Bool (*glXMakeCurrent)(Display*, GLXDrawable, GLXContext) = nullptr;
  void (*glXSwapBuffers)(Display*, GLXDrawable) = nullptr;
  void (*glXDestroyContext)(Display*, GLXContext) = nullptr;
  void* (*glXGetProcAddressARB)(const unsigned char*) = nullptr;
  // Extension entry points, looked up through glXGetProcAddressARB; may stay empty.
  GLXContext (*glXCreateContextAttribsARB)(Display*, GLXFBConfig, GLXContext share, Bool direct,
                                           const int* attributes) = nullptr;
  void (*glXSwapIntervalEXT)(Display*, GLXDrawable, int) = nullptr;
  int (*glXSwapIntervalMESA)(unsigned int) = nullptr;
};

// The loaded libGL.so.1 and its GLX entry points.
class GlxLibrary {
 public:
  // None when the library cannot be loaded. A missing core GLX function stops the program.
  static std::optional<GlxLibrary> load();
  GlxLibrary(GlxLibrary&& other) noexcept;
  GlxLibrary& operator=(GlxLibrary&&) = delete;
  ~GlxLibrary();

  GlxFunctions fn;
  // glXGetProcAddressARB, then the library's own symbol.
  void* proc_address(const char* name) const;

 private:
  explicit GlxLibrary(void* handle) : handle_(handle) {}
  void* handle_ = nullptr;
};

// Called with the freshly loaded table before anything uses it, so a test can wrap entries
// (for example to refuse a context version).
void set_glx_table_hook(std::function<void(GlxFunctions&)> hook);

struct GlxExtensions {
  std::optional<std::string> extensions;
  bool multisample = false;
  bool create_context = false;
  bool swap_control_ext = false;
  bool swap_control_mesa = false;
};

// Reads the extension string of the screen (no context needed) and fills the extension
// entry points.
GlxExtensions probe_glx_extensions(GlxLibrary& glx, Display* display, int screen);

struct ChosenConfig {
  GLXFBConfig config = nullptr;
  XVisualInfo* visual = nullptr;  // owned: XFree it
};

// The framebuffer configuration for `sample_count` samples among the RGBA, window,
// X-renderable, non-slow configurations; 32-bit visuals (shown translucent by compositors)
// only when nothing else is left.
ChosenConfig choose_fb_config(const GlxLibrary& glx, const GlxExtensions& ext, Display* display, int screen,
                              int sample_count);

// The 3.2 core context, or the 2.1 one; made current on `window` with the swap interval.
GLXContext create_gl_context(const GlxLibrary& glx, const GlxExtensions& ext, Display* display,
                             GLXFBConfig config, Window window, int swap_interval);

}  // namespace window::x11
