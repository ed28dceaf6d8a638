/*
 * Loads libGL at run time, picks a framebuffer configuration and creates the GL context for an X11
 * window. The order matters: GlxLibrary::load fills the core GLX entries, probe_glx_extensions
 * adds the extension entries to the same table, and only then can choose_fb_config and
 * create_gl_context run. The extension flags from the probe decide whether sample counts are read
 * and which swap interval call is used.
 */
#include "window/native/x11/glx.h"

#include <dlfcn.h>

#include <cstdio>
#include <vector>

#include "support/panic.h"

namespace window::x11 {

namespace {

// A function-local static is built on first use, so a hook can be set even while other globals are
// still being initialized.
std::function<void(GlxFunctions&)>& table_hook() {
  static std::function<void(GlxFunctions&)> hook;
  return hook;
}

using support::panic_text::unwrap_none;

// Refusals of glXCreateContextAttribsARB arrive as X errors; while a request is tried they
// are recorded here instead of reaching the program's handler.
int g_context_error = 0;
// Keeps just the latest error code. Xlib ignores the returned value.
int on_context_error(Display*, XErrorEvent* event) {
  g_context_error = event->error_code;
  return 0;
}

}  // namespace

void set_glx_table_hook(std::function<void(GlxFunctions&)> hook) { table_hook() = std::move(hook); }

// A library that cannot be opened gives nullopt and leaves the decision to the caller, while a
// library that lacks one of these core entries panics.
std::optional<GlxLibrary> GlxLibrary::load() {
  // Never unmapped: libGL hooks the closing of the display connection, which comes after
  // the library handle is released.
  void* handle = dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle == nullptr) return std::nullopt;
  GlxLibrary lib(handle);
  // Taking the entry by reference lets one lambda fill pointers of different function types, each
  // cast to its own type.
  auto sym = [&](auto& entry, const char* name) {
    void* p = dlsym(handle, name);
    if (p == nullptr) support::panic(fmt::format("{}: DlSymError", support::panic_text::unwrap_err));
    entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(p);
  };
  sym(lib.fn.glXQueryExtension, "glXQueryExtension");
  sym(lib.fn.glXQueryExtensionsString, "glXQueryExtensionsString");
  sym(lib.fn.glXGetFBConfigs, "glXGetFBConfigs");
  sym(lib.fn.glXGetFBConfigAttrib, "glXGetFBConfigAttrib");
  sym(lib.fn.glXGetVisualFromFBConfig, "glXGetVisualFromFBConfig");
  sym(lib.fn.glXMakeCurrent, "glXMakeCurrent");
  sym(lib.fn.glXSwapBuffers, "glXSwapBuffers");
  sym(lib.fn.glXDestroyContext, "glXDestroyContext");
  sym(lib.fn.glXGetProcAddressARB, "glXGetProcAddressARB");
  return lib;
}

// The source gives up its handle, so that only one of the two objects closes the library.
GlxLibrary::GlxLibrary(GlxLibrary&& other) noexcept : fn(other.fn), handle_(other.handle_) {
  other.handle_ = nullptr;
}

GlxLibrary::~GlxLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

// A non-null result does not prove that the driver supports the function, because
// glXGetProcAddressARB may return a stub for any name. Support has to be read from the extension
// strings.
void* GlxLibrary::proc_address(const char* name) const {
  void* p = fn.glXGetProcAddressARB(reinterpret_cast<const unsigned char*>(name));
  if (p == nullptr && handle_ != nullptr) p = dlsym(handle_, name);
  return p;
}

GlxExtensions probe_glx_extensions(GlxLibrary& glx, Display* display, int screen) {
  GlxExtensions ext;
  if (const char* s = glx.fn.glXQueryExtensionsString(display, screen)) ext.extensions = s;
  ext.multisample = extension_supported(ext.extensions, "GLX_ARB_multisample");
  ext.create_context = extension_supported(ext.extensions, "GLX_ARB_create_context");
  ext.swap_control_ext = extension_supported(ext.extensions, "GLX_EXT_swap_control");
  ext.swap_control_mesa = extension_supported(ext.extensions, "GLX_MESA_swap_control");
  auto get = [&](auto& entry, const char* name) {
    entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(glx.proc_address(name));
  };
  get(glx.fn.glXCreateContextAttribsARB, "glXCreateContextAttribsARB");
  get(glx.fn.glXSwapIntervalEXT, "glXSwapIntervalEXT");
  get(glx.fn.glXSwapIntervalMESA, "glXSwapIntervalMESA");
  // Runs after the entries are filled, so that what the hook writes is not overwritten.
  if (table_hook()) table_hook()(glx.fn);
  return ext;
}

// Filters the configurations down to those fit for a visible window, then lets choose_pixel_format
// pick by sample count. The caller must release the returned visual with XFree.
ChosenConfig choose_fb_config(const GlxLibrary& glx, const GlxExtensions& ext, Display* display, int screen,
                              int sample_count) {
  int count = 0;
  GLXFBConfig* configs = glx.fn.glXGetFBConfigs(display, screen, &count);
  auto attr = [&](GLXFBConfig c, int a) {
    int value = 0;
    glx.fn.glXGetFBConfigAttrib(display, c, a, &value);
    return value;
  };
  struct Usable {
    FormatCandidate candidate;
    GLXFBConfig config;
    bool deep;
  };
  std::vector<Usable> usable;
  for (int i = 0; i < count; ++i) {
    GLXFBConfig c = configs[i];
    // A configuration has to offer RGBA rendering to windows, be usable by X and have a visual,
    // since the window is created with that visual. Those marked slow are dropped as well.
    if ((attr(c, GLX_RENDER_TYPE) & GLX_RGBA_BIT) == 0) continue;
    if ((attr(c, GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) == 0) continue;
    if (attr(c, GLX_X_RENDERABLE) == 0 || attr(c, GLX_VISUAL_ID) == 0) continue;
    if (attr(c, GLX_CONFIG_CAVEAT) == GLX_SLOW_CONFIG) continue;
    FormatCandidate f;
    f.red = attr(c, GLX_RED_SIZE);
    f.green = attr(c, GLX_GREEN_SIZE);
    f.blue = attr(c, GLX_BLUE_SIZE);
    f.alpha = attr(c, GLX_ALPHA_SIZE);
    f.depth = attr(c, GLX_DEPTH_SIZE);
    f.stencil = attr(c, GLX_STENCIL_SIZE);
    f.double_buffer = attr(c, GLX_DOUBLEBUFFER) != 0;
    if (ext.multisample) f.samples = attr(c, GLX_SAMPLES);
    f.pixel_format = i;
    bool deep = false;
    if (XVisualInfo* vi = glx.fn.glXGetVisualFromFBConfig(display, c)) {
      deep = vi->depth == 32;
      XFree(vi);
    }
    usable.push_back({f, c, deep});
  }
  support::check(!usable.empty(), "assertion failed: usable_count > 0");
  // Prefer configurations whose visual has no alpha channel of its own.
  std::vector<FormatCandidate> candidates;
  // Kept parallel to candidates, because choose_pixel_format answers with an index into that list.
  std::vector<GLXFBConfig> chosen_from;
  // The first pass leaves out 32-bit visuals, whose alpha a compositor could use to make the
  // window see-through. If nothing matches, the lists are cleared and the second pass admits them
  // all.
  for (bool allow_deep : {false, true}) {
    for (const auto& u : usable) {
      if (u.deep && !allow_deep) continue;
      candidates.push_back(u.candidate);
      chosen_from.push_back(u.config);
    }
    if (choose_pixel_format(candidates, sample_count)) break;
    candidates.clear();
    chosen_from.clear();
  }
  const auto best = choose_pixel_format(candidates, sample_count);
  if (!best) support::panic("GLX: Didn't find matching pixel format.");
  ChosenConfig out;
  out.config = chosen_from[*best];
  out.visual = glx.fn.glXGetVisualFromFBConfig(display, out.config);
  // This releases just the array; the chosen configuration handle stays valid.
  if (configs != nullptr) XFree(configs);
  if (out.visual == nullptr) support::panic("GLX: Failed to retrieve visual for selected config!");
  return out;
}

GLXContext create_gl_context(const GlxLibrary& glx, const GlxExtensions& ext, Display* display,
                             GLXFBConfig config, Window window, int swap_interval) {
  support::check(glx.fn.glXCreateContextAttribsARB != nullptr, unwrap_none);
  // GLX errors are numbered from a base that the server assigns, so the bad-profile error can only
  // be recognized relative to it.
  int error_base = 0, event_base = 0;
  glx.fn.glXQueryExtension(display, &error_base, &event_base);
  auto attempt = [&](std::span<const int> attributes) {
    // Delivers errors of earlier requests to the previous handler, so they are not mistaken for a
    // refusal of this context.
    XSync(display, False);
    g_context_error = 0;
    auto previous = XSetErrorHandler(on_context_error);
    // Only the pointer is passed on, so the attribute list must carry its own terminating zero.
    GLXContext ctx = glx.fn.glXCreateContextAttribsARB(display, config, nullptr, True, attributes.data());
    // Waits for the server's answer while the recording handler is still installed. Without it, a
    // refusal could arrive later and reach the program's handler.
    XSync(display, False);
    XSetErrorHandler(previous);
    ContextAttempt result{ctx, ContextRefusal::Other};
    if (ctx == nullptr) {
      // The reason tells the fallback what was refused. A null context with any other error, or
      // none, stays Other.
      if (g_context_error == BadMatch || g_context_error == BadValue) {
        result.refusal = ContextRefusal::Version;
      } else if (g_context_error == error_base + GLXBadProfileARB) {
        result.refusal = ContextRefusal::Profile;
      }
    }
    return result;
  };
  auto* context = static_cast<GLXContext>(create_context_with_fallback(attempt));
  // Comes before the swap interval, because the MESA call acts on the current context.
  glx.fn.glXMakeCurrent(display, window, context);
  if (ext.swap_control_ext) {
    support::check(glx.fn.glXSwapIntervalEXT != nullptr, unwrap_none);
    glx.fn.glXSwapIntervalEXT(display, window, swap_interval);
  } else if (ext.swap_control_mesa) {
    support::check(glx.fn.glXSwapIntervalMESA != nullptr, unwrap_none);
    // The MESA call takes an unsigned interval, so a negative one is raised to 0: -1 would
    // otherwise become a huge count.
    glx.fn.glXSwapIntervalMESA(static_cast<unsigned>(swap_interval < 0 ? 0 : swap_interval));
  }
  return context;
}

}  // namespace window::x11
