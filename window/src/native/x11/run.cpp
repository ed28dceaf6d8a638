/*
 * Runs a window on X11 from connection to shutdown. Each step needs the one before: the
 * configuration supplies the visual for the window, the window is needed to make the context
 * current, and the GL functions are loaded before the version is asked for. The event handler is
 * then built and driven by the message loop through X11Backend. Teardown goes the other way, with
 * the handler destroyed while its context is still current.
 */
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include <fmt/format.h>
#include "support/panic.h"

#include "window/graphics/context.h"
#include "window/diagnostics.h"
#include "window/native/gl/gl_functions.h"
#include "window/run.h"
// Xlib's macros (Always, None, ...) clash with names above: its headers come last.
#include "window/native/x11/glx.h"
#include "window/native/x11/x11_display.h"

namespace window {

namespace {

// Xlib's default handler ends the process on any protocol error; log it instead.
int log_x_error(::Display* display, XErrorEvent* event) {
  char text[256] = {};
  XGetErrorText(display, event->error_code, text, sizeof text);
  log_to_stderr(fmt::format("X error: {} (request {}.{}, resource 0x{:x})", text,
                            static_cast<int>(event->request_code), static_cast<int>(event->minor_code),
                            event->resourceid));
  return 0;
}

// An unset DISPLAY and an empty one get the same message; otherwise the name is quoted.
std::string display_error_text() {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0')
    return "cannot open the X display (DISPLAY is not set): is a desktop session running?";
  return fmt::format("cannot open the X display \"{}\": is a desktop session running?", name);
}

// Connects the message loop to the X display and GLX. It holds references only, so both objects
// must outlive it.
class X11Backend final : public LoopBackend {
 public:
  X11Backend(x11::X11Display& display, const x11::GlxLibrary& glx) : display_(display), glx_(glx) {}
  void drain(const std::function<void(const WindowMessage&)>& dispatch) override { display_.drain(dispatch); }
  void swap_buffers() override {
    // Once the window is gone there is no drawable left to swap, and the request would only raise
    // an X error.
    if (!display_.destroyed()) glx_.fn.glXSwapBuffers(display_.x_display(), display_.x_window());
  }
  std::optional<std::pair<std::int32_t, std::int32_t>> client_size() override {
    return display_.client_size();
  }

 private:
  x11::X11Display& display_;
  const x11::GlxLibrary& glx_;
};

// Desktop contexts below 4.1 lack glClearDepthf unless they offer ES2 compatibility, yet
// the lookup still hands out an entry for it; empty the entry so clears use glClearDepth.
// Below 3.3 swizzles need their extension, without which one- and two-channel textures
// sample wrongly; say so once.
void check_context_features(const x11::GlxLibrary& glx, bool gl2_class) {
  const auto* raw = gl::glGetString(gl::GL_VERSION);
  const std::string version = raw != nullptr ? reinterpret_cast<const char*>(raw) : "";
  int major = 0, minor = 0;
  std::sscanf(version.c_str(), "%d.%d", &major, &minor);
  // Puts the version in one comparable number: "4.1" gives 41 and "3.3" gives 33. A string that
  // does not start with a number leaves it at 0.
  const int v = major * 10 + minor;
  auto has_extension = [&](std::string_view name) {
    using GetStringi = const gl::GLubyte* (*)(gl::GLenum, gl::GLuint);
    auto get_stringi = reinterpret_cast<GetStringi>(glx.proc_address("glGetStringi"));
    // Core profiles no longer return the extensions as one string, so from 3.0 on they are read by
    // index. Older contexts use the single string below.
    if (v >= 30 && get_stringi != nullptr) {
      gl::GLint count = 0;
      gl::glGetIntegerv(gl::GL_NUM_EXTENSIONS, &count);
      for (gl::GLint i = 0; i < count; ++i) {
        const auto* e = get_stringi(gl::GL_EXTENSIONS, static_cast<gl::GLuint>(i));
        if (e != nullptr && name == reinterpret_cast<const char*>(e)) return true;
      }
      return false;
    }
    const auto* all = gl::glGetString(gl::GL_EXTENSIONS);
    return all != nullptr &&
           std::string_view(reinterpret_cast<const char*>(all)).find(name) != std::string_view::npos;
  };
  if (v < 41 && !has_extension("GL_ARB_ES2_compatibility")) {
    gl::process_gl_table().glClearDepthf = nullptr;
  }
  if (!gl2_class && v < 33 && !has_extension("GL_ARB_texture_swizzle")) {
    log_to_stderr("GL: texture swizzles are unavailable; alpha textures will sample wrongly");
  }
}

}  // namespace

void DisplayConnection::close() {
  // The pointer is cleared as it is handed over, so a second close() does nothing.
  if (display_ != nullptr) XCloseDisplay(std::exchange(display_, nullptr));
}

// The null name makes Xlib use DISPLAY. Failure is returned, not raised, so a caller can test for
// a display before committing to a window.
support::Result<DisplayConnection> check_display() {
  ::Display* x = XOpenDisplay(nullptr);
  if (x == nullptr) return support::fail(display_error_text());
  return DisplayConnection(x);
}

void run_main_window(const Conf& conf, const HandlerFactory& make_handler) {
  auto display = check_display();
  if (!display) support::panic(display.error().message());
  run_main_window(std::move(*display), conf, make_handler);
}

void run_main_window(DisplayConnection connection, const Conf& conf, const HandlerFactory& make_handler) {
  ::Display* x = connection.get();
  // The handler applies to the whole process; create_gl_context replaces it briefly during each
  // attempt and then puts it back.
  XSetErrorHandler(log_x_error);

  auto glx = x11::GlxLibrary::load();
  if (!glx) support::panic("Failed to load libGL.so.1.");
  const int screen = DefaultScreen(x);
  x11::GlxExtensions ext = x11::probe_glx_extensions(*glx, x, screen);

  x11::ChosenConfig chosen = x11::choose_fb_config(*glx, ext, x, screen, conf.sample_count);
  // The window must use the visual and depth of the chosen configuration, or the context could not
  // be made current on it.
  auto display = std::make_unique<x11::X11Display>(x, conf, chosen.visual->visual, chosen.visual->depth);
  XFree(chosen.visual);

  update_dimensions(display->state, display->client_size());
  // The resource string is null when the server has none set, so an empty one is passed in its
  // place.
  const float dpi = xft_dpi_from_resources(XResourceManagerString(x) ? XResourceManagerString(x) : "");
  apply_dpi(display->state, conf.high_dpi, dpi);

  x11::GLXContext context = x11::create_gl_context(*glx, ext, x, chosen.config, display->x_window(),
                                                   conf.swap_interval.value_or(1));
  // Detaches the context before destroying it, since GLX defers the destruction of a current
  // context. Being declared after the display and the library, the guard runs before either is
  // released, also when an exception leaves the function.
  struct ContextGuard {
    const x11::GlxLibrary& glx;
    ::Display* x;
    x11::GLXContext context;
    ~ContextGuard() {
      glx.fn.glXMakeCurrent(x, None, nullptr);
      glx.fn.glXDestroyContext(x, context);
    }
  } context_guard{*glx, x, context};

  // Must come before is_gl2_class, which already calls glGetString through the loaded table.
  gl::load_gl_functions([&](const char* name) { return glx->proc_address(name); });
  const bool gl2_class = gl::is_gl2_class();
  check_context_features(*glx, gl2_class);

  GraphicsContext ctx(gl2_class);
  // Attached before the handler is made, so that the factory can already reach the display through
  // the context.
  ctx.set_display(display.get());
  std::unique_ptr<EventHandler> handler = make_handler(ctx);
  ctx.set_display(display.get());

  X11Backend backend(*display, *glx);
  run_message_loop(backend, *display, *handler, ctx);
  // Destroyed here and not at the end of the scope, so that the handler's cleanup still finds the
  // display attached and the GL context current.
  handler.reset();
  ctx.set_display(nullptr);
}

}  // namespace window
