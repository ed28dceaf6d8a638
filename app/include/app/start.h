#pragma once
// The entry of the process: the command line, one running instance per user with the
// hand-over of a later start's argument, the data root and working folder, and the window.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "support/frame_task.h"
#include "window/conf.h"

namespace tarvo::start {

// What the command line asks for; each taken at most once, the first candidate winning.
struct StartArgs {
  std::optional<std::string> deeplink;
  // Absolute, letter case kept.
  std::optional<std::string> import_path;
  bool operator==(const StartArgs&) const = default;
};

// `args` without the program path. An argument that is no UTF-8 is skipped.
StartArgs read_start_args(std::span<const std::string> args);

// The one text a later start passes on: the deep link, else the import path.
std::optional<std::string> handover_text(const StartArgs& args);

enum class InstanceRole {
  First,  // the running instance, with the hand-over socket
  Alone,  // no lock could be tried: runs without a socket
  Ended,  // another instance runs and has been told (or there was nothing to tell)
  Lost,   // another instance runs but could not be told
};

struct InstanceOptions {
  // How long a later start keeps trying while the running instance is not listening yet.
  std::chrono::milliseconds handover_retry = std::chrono::seconds(2);
};

InstanceRole single_instance_check(const std::optional<std::string>& text, InstanceOptions options = {});

// Starts the detached thread that serves the hand-over socket for the life of the process.
void spawn_pipe_listener();

// The running instance's orderly end: the hand-over socket and the lock file are removed
// (the listener makes no new socket from now on) and the lock is let go. An instance that
// dies leaves both; the next start takes over the lock file and replaces the socket.
void end_instance();

// Stores the data root: $LOCALAPPDATA, else an absolute $XDG_DATA_HOME, else
// $HOME/.local/share, then "Tarvo"; left empty (the working folder) when none is set or
// when an older "data/data.json" lies beside the executable and the new root has none.
void choose_data_root();

// Makes the nearest folder, from the executable's upwards, that holds "assets" the working
// folder; false when none does or the change fails.
bool enter_asset_folder();

// The window configuration from the saved display settings in the data file below the
// data root (start values when it cannot be read).
window::Conf window_conf(const window::Icon& icon = window::Icon::builtin());

// The window's main routine, given the process's exit status to set (0 until it does).
using MainRoutine = std::function<support::FrameTask<void>(int& status)>;

struct LaunchHooks {
  // Called after the window's message loop has ended (the interface's audio).
  std::function<void()> after_window;
  bool hidden = false;
  // The game's three window icons; the window layer's own when absent.
  std::optional<window::Icon> icon;
};

// Opens the display, chooses the data root, enters the asset folder, reads the display
// settings and runs the window on that same connection with `main` until its message loop
// ends. Returns the exit status the routine left, or 1 when a fault left the routine (its
// hooks have reported it). Without a display to open it is the display's error, and
// nothing runs.
support::Result<int> launch_window(MainRoutine main, LaunchHooks hooks = {});

// The screen DPI held until the window reports one that is kept.
inline constexpr std::uint32_t kStartDpi = 250;
// The DPI to hold after the window reported `reported`: that, rounded to whole dots per
// inch, when it is 96 or more; `kept` for a lower or no number.
std::uint32_t kept_dpi(std::uint32_t kept, float reported);

// Filled by crash handling: installs its hook as the process's first act.
void set_crash_hook_installer(std::function<void()> install);

// The whole start: returns the exit code. `launch` runs the window for the first instance
// and gives the code then.
int run(std::span<const std::string> args, const std::function<int()>& launch, InstanceOptions options = {});

}  // namespace tarvo::start
