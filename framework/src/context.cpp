/*
 * Owns the single GlobalContext, turns window callbacks into input state and runs the frame.
 * create_global_context has to come first, because get_context panics until a context exists. The
 * Stage callbacks update sets of held keys and buttons, sets that last one frame, and the
 * subscriber queues; the query functions near the end read that state back. Stage::draw feeds the
 * toolkit, resumes the main routine, steps the scene, draws everything, commits, and then clears
 * the one-frame input. Screen sizes and the mouse position are stored in physical pixels and
 * divided by the DPI scale when queried.
 */
#include "framework/context.h"
#include "framework/window_thread.h"

#include <fmt/format.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <sched.h>
#include <thread>

#include "framework/camera.h"
#include "window/clock.h"
#include "support/saturate.h"
#include "framework/experimental/scene.h"
#include "framework/telemetry.h"
#include "framework/toolkit/root.h"
#include "support/panic.h"
#include "window/run.h"

namespace framework {

// Not owned. It is refreshed by the callbacks that assign it, and get_quad_context checks it for
// null before use.
window::GraphicsContext* QUAD_CONTEXT = nullptr;

namespace {
// Read by any thread that asks whether it may call GL; written on the window thread.
std::atomic<std::thread::id> g_window_thread{};
}  // namespace

namespace {
// A second copy of the assets folder, kept outside GlobalContext with its own lock so that threads
// other than the window thread can read it.
struct SharedFolder {
  std::mutex lock;
  std::optional<std::string> folder;
};
SharedFolder& shared_folder() {
  static SharedFolder f;
  return f;
}
}  // namespace

namespace {

// Null until create_global_context fills it. The function-local static is built on first use,
// which avoids depending on the initialization order of other globals.
std::unique_ptr<GlobalContext>& global() {
  static std::unique_ptr<GlobalContext> ctx;
  return ctx;
}

// Lives outside GlobalContext because run_main_window stores the routine before the window, and
// with it the context, has been created.
std::optional<support::FrameTask<void>>& main_routine() {
  static std::optional<support::FrameTask<void>> routine;
  return routine;
}

std::vector<std::uint8_t>& default_font_bytes() {
  static std::vector<std::uint8_t> bytes;
  return bytes;
}

ToolkitFactory& toolkit_factory() {
  static ToolkitFactory f;
  return f;
}

std::span<const std::uint8_t> default_font() {
  // An empty override means none was set. The constructor reads this once, so
  // set_default_font_bytes has an effect on the default font only if it is called before the
  // context is created.
  if (!default_font_bytes().empty()) return default_font_bytes();
  return builtin_font_bytes();
}

float dpi() { return get_quad_context().dpi_scale(); }

}  // namespace

// During the first creation global() is still null while this runs, so calling get_context() from
// here would panic. QUAD_CONTEXT is already set, so get_quad_context() works.
GlobalContext::GlobalContext(window::GraphicsContext& ctx)
    : quad_gl(ctx), atlas(FilterMode::Linear, atlas_side_limit()) {
  auto [w, h] = ctx.screen_size();
  screen_width = w;
  screen_height = h;

  auto font_atlas = std::make_shared<SharedAtlas>(Atlas(FilterMode::Linear, atlas_side_limit()));
  fonts.push_back(
      support::must(Font::load_from_bytes(font_atlas, default_font()), support::panic_text::unwrap_err));

  // The factory is consulted only during construction, so it must be registered before the window
  // opens; an empty one selects the built-in toolkit state.
  if (toolkit_factory())
    toolkit = toolkit_factory()(ctx, w, h);
  else
    toolkit = framework::toolkit::ToolkitState::for_window(w, h);

  start_time = window::performance_counter_seconds();
  last_frame_time = window::performance_counter_seconds();
}

void GlobalContext::queue_event(const SubscriberEvent& e) {
  // Each subscriber gets its own copy, so one of them draining its queue does not take events from
  // the others.
  for (auto& q : input_events) q.push_back(e);
}

void GlobalContext::perform_render_passes() {
  // The matrix is chosen at draw time, not when geometry was added, which is why the camera
  // functions call this before they change camera_matrix.
  Mat4 projection = camera_matrix ? *camera_matrix : pixel_perfect_projection();
  quad_gl.draw(get_quad_context(), projection);
}

GlobalContext& get_context() {
  if (!global()) support::panic("explicit panic");
  return *global();
}

bool has_global_context() { return static_cast<bool>(global()); }

// Before a context exists the stored id is the default one, which matches no running thread, so
// the answer is false everywhere.
bool on_window_thread() { return g_window_thread.load() == std::this_thread::get_id(); }

window::GraphicsContext& get_quad_context() {
  support::check(QUAD_CONTEXT != nullptr, "assertion failed: !QUAD_CONTEXT.is_null()");
  return *QUAD_CONTEXT;
}

GlobalContext& create_global_context(window::GraphicsContext& ctx) {
  // The pointer and thread id are published before construction, because the constructor runs code
  // that may need them, while global() is assigned only once the object is complete.
  QUAD_CONTEXT = &ctx;
  g_window_thread.store(std::this_thread::get_id());
  global() = std::make_unique<GlobalContext>(ctx);
  return *global();
}

void set_default_font_bytes(std::vector<std::uint8_t> bytes) { default_font_bytes() = std::move(bytes); }

void set_toolkit_factory(ToolkitFactory factory) { toolkit_factory() = std::move(factory); }

void set_main_routine(support::FrameTask<void> routine) { main_routine() = std::move(routine); }

bool has_main_routine() { return main_routine().has_value(); }

void resume_main_future() {
  auto& slot = main_routine();
  // With no routine stored, neither user code nor the coroutines are stepped from here.
  if (!slot) return;
  telemetry::ZoneGuard zone("Event::draw user code");
  // poll() returning false means the routine is still suspended. The coroutines then advance once,
  // after the main routine has run for this frame.
  if (!slot->poll()) {
    get_context().coroutines.step();
    return;
  }
  // The routine has finished. Emptying the slot prevents another poll of a completed task, and the
  // quit request ends the window loop.
  slot.reset();
  get_quad_context().order_quit();
}

std::unique_ptr<window::EventHandler> make_stage(window::GraphicsContext& ctx) {
  create_global_context(ctx);
  return std::make_unique<Stage>();
}

void run_main_window(window::DisplayConnection display, const window::Conf& conf,
                     support::FrameTask<void> main) {
  set_main_routine(std::move(main));
  window::run_main_window(std::move(display), conf,
                          [](window::GraphicsContext& ctx) { return make_stage(ctx); });
}

void run_main_window(const window::Conf& conf, support::FrameTask<void> main) {
  set_main_routine(std::move(main));
  window::run_main_window(conf, [](window::GraphicsContext& ctx) { return make_stage(ctx); });
}

void reset_global_context_for_tests() {
  // The routine and the scene go before the context, so destructors that call get_context() while
  // they are torn down still find one.
  main_routine().reset();
  experimental::clear_scene_for_tests();
  global().reset();
  QUAD_CONTEXT = nullptr;
  g_window_thread.store(std::thread::id{});
  {
    std::lock_guard lock(shared_folder().lock);
    shared_folder().folder.reset();
  }
  telemetry::reset_state_for_tests();
}

// ---- Frame handler ----------------------------------------------------------------------

void Stage::update(window::GraphicsContext& ctx) {
  QUAD_CONTEXT = &ctx;
  telemetry::ZoneGuard zone("Event::update");
  // The grab state is applied again on each update, so the window follows the flag stored by
  // set_cursor_grab.
  ctx.set_cursor_grab(get_context().cursor_grabbed);
  sched_yield();
}

void Stage::resize_event(window::GraphicsContext& ctx, float width, float height) {
  QUAD_CONTEXT = &ctx;
  telemetry::ZoneGuard zone("Event::resize_event");
  GlobalContext& g = get_context();
  g.screen_width = width;
  g.screen_height = height;
}

void Stage::mouse_motion_event(window::GraphicsContext&, float x, float y) {
  GlobalContext& g = get_context();
  // While the cursor is grabbed, absolute positions are ignored and raw_mouse_motion moves the
  // stored position by deltas instead; handling both would count the movement twice.
  if (g.cursor_grabbed) return;
  g.mouse_position = {x, y};
  g.queue_event(event::MouseMotion{x, y});
}

void Stage::mouse_wheel_event(window::GraphicsContext&, float x, float y) {
  GlobalContext& g = get_context();
  g.mouse_wheel = {x, y};
  g.queue_event(event::MouseWheel{x, y});
}

namespace {
// Presses and releases share everything but which sets change.
template <class Event>
void mouse_button(GlobalContext& g, MouseButton b, float x, float y, bool down) {
  // The down set lasts until release, while the pressed and released sets are cleared at the end
  // of draw. A press and release within one frame therefore shows in both one-frame sets but not
  // as held.
  if (down) {
    g.mouse_down.insert(b);
    g.mouse_pressed.insert(b);
  } else {
    g.mouse_down.erase(b);
    g.mouse_released.insert(b);
  }
  // The event carries the reported coordinates even when the cursor is grabbed; just the stored
  // position is protected from them.
  g.queue_event(Event{b, x, y});
  if (!g.cursor_grabbed) g.mouse_position = {x, y};
}
}  // namespace

void Stage::mouse_button_down_event(window::GraphicsContext&, MouseButton b, float x, float y) {
  mouse_button<event::MouseButtonDown>(get_context(), b, x, y, true);
}

void Stage::mouse_button_up_event(window::GraphicsContext&, MouseButton b, float x, float y) {
  mouse_button<event::MouseButtonUp>(get_context(), b, x, y, false);
}

void Stage::char_event(window::GraphicsContext&, char32_t c, KeyMods mods, bool repeat) {
  GlobalContext& g = get_context();
  // Two separate stacks let get_char_pressed and get_char_pressed_ui consume the same character
  // independently.
  g.chars_pressed.push_back(c);
  g.chars_pressed_ui.push_back(c);
  g.queue_event(event::Char{c, mods, repeat});
}

void Stage::key_down_event(window::GraphicsContext&, KeyCode key, KeyMods mods, bool repeat) {
  GlobalContext& g = get_context();
  g.keys_down.insert(key);
  // Auto-repeat does not count as a new press, so is_key_pressed is true for the first event of a
  // held key, while subscribers see the repeats too.
  if (!repeat) g.keys_pressed.insert(key);
  g.queue_event(event::KeyDown{key, mods, repeat});
}

void Stage::key_up_event(window::GraphicsContext&, KeyCode key, KeyMods mods) {
  GlobalContext& g = get_context();
  g.keys_down.erase(key);
  g.keys_released.insert(key);
  g.queue_event(event::KeyUp{key, mods});
}

void Stage::touch_event(window::GraphicsContext& ctx, window::WindowTouchPhase phase, std::uint64_t id,
                        float x, float y, double time) {
  GlobalContext& g = get_context();
  TouchPhase p = TouchPhase::Started;
  switch (phase) {
    case window::WindowTouchPhase::Started:
      p = TouchPhase::Started;
      break;
    case window::WindowTouchPhase::Moved:
      p = TouchPhase::Moved;
      break;
    case window::WindowTouchPhase::Ended:
      p = TouchPhase::Ended;
      break;
    case window::WindowTouchPhase::Cancelled:
      p = TouchPhase::Cancelled;
      break;
  }
  // One entry is kept per touch id and the newest event replaces it, so a touch that starts and
  // moves within one frame is seen as Moved.
  g.touches[id] = Touch{id, p, {x, y}, time};
  // Going through the mouse handlers keeps their rules: subscribers get the mouse event ahead of
  // the touch event, and a grabbed cursor ignores simulated movement.
  if (g.simulate_mouse_with_touch) {
    switch (phase) {
      case window::WindowTouchPhase::Started:
        mouse_button_down_event(ctx, MouseButton::Left, x, y);
        break;
      case window::WindowTouchPhase::Moved:
        mouse_motion_event(ctx, x, y);
        break;
      // A cancelled touch releases the simulated button too, so it is never left held.
      case window::WindowTouchPhase::Ended:
      case window::WindowTouchPhase::Cancelled:
        mouse_button_up_event(ctx, MouseButton::Left, x, y);
        break;
    }
  }
  g.queue_event(event::Touch{phase, id, x, y, time});
}

void Stage::raw_mouse_motion(window::GraphicsContext&, float dx, float dy) {
  GlobalContext& g = get_context();
  if (!g.cursor_grabbed) return;
  g.mouse_position.x += dx;
  g.mouse_position.y += dy;
  g.queue_event(event::MouseMotion{g.mouse_position.x, g.mouse_position.y});
}

void Stage::quit_requested_event(window::GraphicsContext& ctx) {
  GlobalContext& g = get_context();
  // Without prevent_quit the request simply goes ahead. Otherwise it is cancelled and flagged, and
  // the flag lasts until the end of the next draw so that user code can see it during that frame.
  if (!g.prevent_quit) return;
  ctx.cancel_quit();
  g.quit_requested = true;
}

// A scope guard for exclusive use of the toolkit. A nested borrow fails the check, and the
// destructor frees the flag on any exit from the scope.
ToolkitBorrow::ToolkitBorrow(GlobalContext& g) : g_(g) {
  support::check(!g.toolkit_borrowed, "already borrowed: BorrowMutError");
  g.toolkit_borrowed = true;
}

ToolkitBorrow::~ToolkitBorrow() { g_.toolkit_borrowed = false; }

namespace {

void draw_toolkit(GlobalContext& g) {
  // Loaded on the first drawn frame and reused later. A shader that fails to build stops the
  // program through must().
  if (!g.toolkit_material) {
    MaterialParams params;
    params.pipeline_params.color_blend = ALPHA_BLEND;
    g.toolkit_material =
        support::must(load_material(TOOLKIT_VERTEX_SHADER, TOOLKIT_FRAGMENT_SHADER, std::move(params)),
                      support::panic_text::unwrap_err);
  }
  // Held to the end of the function, so it also covers the atlas lookup and the new_frame call
  // that closes the toolkit's frame.
  ToolkitBorrow borrow(g);
  // The toolkit empties the list itself, keeping the calls' storage for this frame's.
  g.toolkit->render(g.toolkit_draw_list);
  QuadGl& q = g.quad_gl;
  q.pipeline(g.toolkit_material->pipeline);
  for (const UiDrawCall& call : g.toolkit_draw_list) {
    std::optional<Texture2D> tex = call.texture;
    // Calls without a texture of their own use the toolkit's atlas, and if that is absent too, the
    // texture is left unset.
    if (!tex) tex = g.toolkit->atlas_texture();
    q.texture(tex ? std::optional(tex->raw) : std::nullopt);
    if (call.clip) {
      q.scissor(IRect{support::saturating_cast<std::int32_t>(call.clip->x),
                      support::saturating_cast<std::int32_t>(call.clip->y),
                      support::saturating_cast<std::int32_t>(call.clip->w),
                      support::saturating_cast<std::int32_t>(call.clip->h)});
    } else {
      // The scissor must be cleared explicitly, or this call would inherit the clip rectangle of
      // the one before it.
      q.scissor(std::nullopt);
    }
    q.geometry(std::span<const ColorVertex>(call.vertices), call.indices);
  }
  // Texture and pipeline are put back to their defaults so that geometry added later does not pick
  // up the toolkit's material.
  q.texture(std::nullopt);
  q.pipeline(std::nullopt);
  g.toolkit->new_frame(get_frame_time());
}

}  // namespace

void Stage::draw(window::GraphicsContext& ctx) {
  QUAD_CONTEXT = &ctx;
  GlobalContext& g = get_context();
  {
    telemetry::ZoneGuard draw_zone("Event::draw");
    {
      telemetry::ZoneGuard begin_zone("Event::draw begin_frame");
      telemetry::begin_gpu_query("GPU");
      {
        // This borrow ends before the main routine is resumed, leaving user code free to borrow
        // the toolkit itself.
        ToolkitBorrow borrow(g);
        g.toolkit->feed_input();
      }
      ctx.clear(std::array{0.0f, 0.0f, 0.0f, 1.0f}, std::nullopt, std::nullopt);
      // Drawing state is reset after the toolkit has taken its input and before user code adds
      // geometry for the new frame.
      g.quad_gl.reset();
    }
    resume_main_future();
    {
      telemetry::ZoneGuard end_zone("Event::draw end_frame");
      // The scene is stepped after the main routine, so nodes see changes that the routine made
      // during this same frame.
      experimental::scene_step();
      // User geometry is flushed with its own camera first. The toolkit's geometry is then batched
      // separately and drawn with the pixel projection, which puts it on top and keeps it
      // unaffected by any camera still set.
      g.perform_render_passes();
      draw_toolkit(g);
      g.quad_gl.draw(ctx, pixel_perfect_projection());
      ctx.commit_frame();
      telemetry::end_gpu_query();

      // One-frame input is cleared after the routine, the scene and the toolkit have run, so a
      // press that arrived between two draws is visible to all three for exactly one frame.
      g.mouse_wheel = {0, 0};
      g.keys_pressed.clear();
      g.keys_released.clear();
      g.mouse_pressed.clear();
      g.mouse_released.clear();
      g.quit_requested = false;
      // A finished touch stays visible for the frame just drawn and is then dropped. Others become
      // Stationary, and remain so until a new event for the same id replaces the entry. erase
      // returns the next iterator, hence the continue without an increment.
      for (auto it = g.touches.begin(); it != g.touches.end();) {
        if (it->second.phase == TouchPhase::Ended || it->second.phase == TouchPhase::Cancelled) {
          it = g.touches.erase(it);
          continue;
        }
        if (it->second.phase == TouchPhase::Started || it->second.phase == TouchPhase::Moved)
          it->second.phase = TouchPhase::Stationary;
        ++it;
      }
    }
    // Measured from the end of one draw to the end of the next, so get_frame_time reports the
    // previous frame's duration while the current one runs.
    g.frame_time = window::performance_counter_seconds() - g.last_frame_time;
    g.last_frame_time = window::performance_counter_seconds();
  }
  // Runs after the enclosing block has closed, so the Event::draw zone has already ended when
  // telemetry is reset.
  telemetry::reset();
}

// ---- Queries ------------------------------------------------------------------------------

float screen_dpi_scale() { return dpi(); }
float screen_dpi() { return get_quad_context().monitor_dpi(); }
float screen_width() { return get_context().screen_width / dpi(); }
float screen_height() { return get_context().screen_height / dpi(); }

float get_frame_time() {
  // Inside a fixed update the step length is constant, so node code can use the same call in both
  // kinds of update.
  if (experimental::in_fixed_update()) return static_cast<float>(1.0 / 60.0);
  return static_cast<float>(get_context().frame_time);
}

double get_time() { return window::performance_counter_seconds() - get_context().start_time; }

std::int32_t get_fps() { return support::saturating_cast<std::int32_t>(1.0 / get_context().frame_time); }

Vec2 mouse_position() {
  Vec2 p = get_context().mouse_position;
  float d = dpi();
  return {p.x / d, p.y / d};
}

// Maps the screen to -1 to 1 on both axes without flipping y: on an 800 by 600 screen, (400, 0)
// becomes (0, -1).
Vec2 convert_to_local(Vec2 p) { return {p.x / screen_width() * 2 - 1, p.y / screen_height() * 2 - 1}; }

Vec2 mouse_position_local() { return convert_to_local(mouse_position()); }

Vec2 mouse_wheel() { return get_context().mouse_wheel; }
bool is_key_down(KeyCode key) { return get_context().keys_down.contains(key); }
bool is_key_pressed(KeyCode key) { return get_context().keys_pressed.contains(key); }
bool is_key_released(KeyCode key) { return get_context().keys_released.contains(key); }

std::optional<KeyCode> get_last_key_pressed() {
  auto& keys = get_context().keys_pressed;
  if (keys.empty()) return std::nullopt;
  return *keys.begin();
}

namespace {
std::optional<char32_t> pop(std::vector<char32_t>& stack) {
  if (stack.empty()) return std::nullopt;
  // Taken from the back, so the newest character comes out first.
  char32_t c = stack.back();
  stack.pop_back();
  return c;
}
}  // namespace

std::optional<char32_t> get_char_pressed() { return pop(get_context().chars_pressed); }
std::optional<char32_t> get_char_pressed_ui() { return pop(get_context().chars_pressed_ui); }

bool is_mouse_button_down(MouseButton b) { return get_context().mouse_down.contains(b); }
bool is_mouse_button_pressed(MouseButton b) { return get_context().mouse_pressed.contains(b); }
bool is_mouse_button_released(MouseButton b) { return get_context().mouse_released.contains(b); }

std::vector<Touch> touches() {
  std::vector<Touch> out;
  for (const auto& [id, t] : get_context().touches) out.push_back(t);
  return out;
}

std::vector<Touch> touches_local() {
  std::vector<Touch> out = touches();
  for (Touch& t : out) t.position = convert_to_local(t.position);
  return out;
}

void set_simulate_mouse_with_touch(bool on) { get_context().simulate_mouse_with_touch = on; }
bool is_simulating_mouse_with_touch() { return get_context().simulate_mouse_with_touch; }

void set_cursor_grab(bool grab) {
  // The flag steers how later mouse events are handled and is applied again by Stage::update; the
  // next line makes the change immediate.
  get_context().cursor_grabbed = grab;
  get_quad_context().set_cursor_grab(grab);
}

void show_mouse(bool shown) { get_quad_context().show_mouse(shown); }
void prevent_quit() { get_context().prevent_quit = true; }
bool is_quit_requested() { return get_context().quit_requested; }
void set_assets_folder(std::string folder) {
  // This copy comes first because the folder string is moved away below.
  get_context().assets_folder = folder;
  std::lock_guard lock(shared_folder().lock);
  shared_folder().folder = std::move(folder);
}

std::optional<std::string> current_assets_folder() {
  std::lock_guard lock(shared_folder().lock);
  return shared_folder().folder;
}

}  // namespace framework
