#pragma once
// The framework's global context on the window thread: the batcher, textures, fonts, input
// queues, camera state and the frame driver that runs the application's routine each frame.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "framework/atlas.h"
#include "framework/audio.h"
#include "framework/experimental/coroutines.h"
#include "framework/font.h"
#include "framework/input.h"
#include "framework/material.h"
#include "framework/quad_gl.h"
#include "framework/toolkit.h"
#include "support/frame_task.h"
#include "window/conf.h"
#include "window/events.h"
#include "window/graphics/context.h"
#include "window/run.h"

namespace framework {

struct SavedCameraState {
  std::optional<window::RenderPass> render_pass;
  std::optional<Mat4> camera_matrix;
  bool depth_test = false;
};

// Everything the 2D framework keeps, on the window thread, for the life of the process.
class GlobalContext {
 public:
  explicit GlobalContext(window::GraphicsContext& ctx);
  GlobalContext(const GlobalContext&) = delete;
  GlobalContext& operator=(const GlobalContext&) = delete;

  // Draws everything batched with the camera matrix, else the pixel-perfect projection.
  void perform_render_passes();

  QuadGl quad_gl;
  std::optional<Mat4> camera_matrix;
  std::vector<SavedCameraState> camera_stack;

  std::vector<Texture2D> texture_list;  // textures made by the Texture2D constructors
  Atlas atlas;

  std::vector<Font> fonts;  // [0] is the default font

  std::unique_ptr<Toolkit> toolkit;
  bool toolkit_borrowed = false;
  std::optional<Material> toolkit_material;
  std::vector<UiDrawCall> toolkit_draw_list;
  WindowClipboard clipboard;

  float screen_width = 0;  // pixels
  float screen_height = 0;

  // Ordered by code, so get_last_key_pressed is the lowest code pressed this frame.
  std::set<KeyCode> keys_down, keys_pressed, keys_released;
  std::vector<char32_t> chars_pressed;  // stack: the newest at the back
  std::vector<char32_t> chars_pressed_ui;
  std::set<MouseButton> mouse_down, mouse_pressed, mouse_released;
  Vec2 mouse_position;  // window pixels
  Vec2 mouse_wheel;
  std::map<std::uint64_t, Touch> touches;  // ordered by id

  bool simulate_mouse_with_touch = true;
  bool prevent_quit = false;
  bool quit_requested = false;
  bool cursor_grabbed = false;

  std::vector<std::vector<SubscriberEvent>> input_events;
  experimental::CoroutineStorage coroutines;
  std::optional<std::string> assets_folder;

  std::map<SoundId, Sound> sounds;
  SoundId next_sound_id = 0;
  std::unique_ptr<SoundBackend> sound_backend = std::make_unique<NullSoundBackend>();

  double start_time = 0;       // monotonic seconds
  double last_frame_time = 0;  // monotonic seconds
  double frame_time = 1.0 / 60.0;

  void queue_event(const SubscriberEvent& e);
};

// The toolkit is borrowed by one caller at a time; a second borrow is a programming error.
class ToolkitBorrow {
 public:
  explicit ToolkitBorrow(GlobalContext& g);
  ~ToolkitBorrow();
  ToolkitBorrow(const ToolkitBorrow&) = delete;
  ToolkitBorrow& operator=(const ToolkitBorrow&) = delete;

 private:
  GlobalContext& g_;
};

// The current graphics context, set by every frame-handler call.
extern window::GraphicsContext* QUAD_CONTEXT;

GlobalContext& get_context();
window::GraphicsContext& get_quad_context();
bool has_global_context();

// Creates the global context; the window layer calls it once, before the first frame.
GlobalContext& create_global_context(window::GraphicsContext& ctx);

// The built-in default font (ProggyTiny, see docs/licences.md), embedded at build time.
std::span<const std::uint8_t> builtin_font_bytes();
// Replaces the built-in font as the one the global context loads first.
void set_default_font_bytes(std::vector<std::uint8_t> bytes);
// The toolkit the global context creates, for the window size in pixels.
using ToolkitFactory = std::function<std::unique_ptr<Toolkit>(window::GraphicsContext&, float, float)>;
void set_toolkit_factory(ToolkitFactory factory);

// The application's main routine, polled once per frame until it completes.
void set_main_routine(support::FrameTask<void> routine);
bool has_main_routine();
void resume_main_future();

// The window layer's event sink: every window event, then update and draw once per turn.
class Stage final : public window::EventHandler {
 public:
  void update(window::GraphicsContext& ctx) override;
  void draw(window::GraphicsContext& ctx) override;
  void resize_event(window::GraphicsContext& ctx, float width, float height) override;
  void mouse_motion_event(window::GraphicsContext&, float x, float y) override;
  void mouse_wheel_event(window::GraphicsContext&, float x, float y) override;
  void mouse_button_down_event(window::GraphicsContext&, MouseButton b, float x, float y) override;
  void mouse_button_up_event(window::GraphicsContext&, MouseButton b, float x, float y) override;
  void char_event(window::GraphicsContext&, char32_t c, KeyMods mods, bool repeat) override;
  void key_down_event(window::GraphicsContext&, KeyCode key, KeyMods mods, bool repeat) override;
  void key_up_event(window::GraphicsContext&, KeyCode key, KeyMods mods) override;
  void touch_event(window::GraphicsContext&, window::WindowTouchPhase phase, std::uint64_t id, float x,
                   float y, double time) override;
  void raw_mouse_motion(window::GraphicsContext&, float dx, float dy) override;
  void quit_requested_event(window::GraphicsContext& ctx) override;
};

// Creates the global context and returns the frame handler (what the window layer's start
// routine asks for once the graphics context exists).
std::unique_ptr<window::EventHandler> make_stage(window::GraphicsContext& ctx);

// Stores the main routine and runs the window on `display`; returns when the routine has
// completed and the window closed.
void run_main_window(window::DisplayConnection display, const window::Conf& conf,
                     support::FrameTask<void> main);
// The same on a connection of its own.
void run_main_window(const window::Conf& conf, support::FrameTask<void> main);

// Queries of one frame's input, time and size (logical pixels unless said otherwise).
float screen_width();
float screen_height();
float screen_dpi_scale();
// The monitor's dots per inch (96 when the system gives none).
float screen_dpi();
float get_frame_time();
double get_time();
std::int32_t get_fps();
Vec2 mouse_position();
Vec2 mouse_position_local();
Vec2 convert_to_local(Vec2 pixel_pos);
Vec2 mouse_wheel();
bool is_key_down(KeyCode key);
bool is_key_pressed(KeyCode key);
bool is_key_released(KeyCode key);
std::optional<KeyCode> get_last_key_pressed();
std::optional<char32_t> get_char_pressed();
std::optional<char32_t> get_char_pressed_ui();
bool is_mouse_button_down(MouseButton b);
bool is_mouse_button_pressed(MouseButton b);
bool is_mouse_button_released(MouseButton b);
std::vector<Touch> touches();
std::vector<Touch> touches_local();
void set_simulate_mouse_with_touch(bool on);
bool is_simulating_mouse_with_touch();
void set_cursor_grab(bool grab);
void show_mouse(bool shown);
void prevent_quit();
bool is_quit_requested();
void set_assets_folder(std::string folder);
// The assets folder, readable from any thread.
std::optional<std::string> current_assets_folder();

// Test hook: forgets the global context, the main routine and the scene.
void reset_global_context_for_tests();

}  // namespace framework
