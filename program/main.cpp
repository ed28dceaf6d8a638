// Process entry: the command line, the single instance and the window with the game's main
// routine. The exit status is the routine's: 1 after a failed start-up, a fault or the crash
// screen, 0 otherwise.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/crash.h"
#include "app/start.h"
#include "support/runtime.h"
#include "support/thread.h"
#include "ui/sound.h"

namespace tarvo {
// The asset build's raw RGBA window icons, embedded by the build.
std::span<const std::uint8_t> window_icon_16();
std::span<const std::uint8_t> window_icon_32();
std::span<const std::uint8_t> window_icon_64();
}  // namespace tarvo

namespace {

window::Icon game_icon() {
  window::Icon icon;
  const auto copy = [](std::span<const std::uint8_t> from, auto& to) {
    std::copy_n(from.begin(), std::min(from.size(), to.size()), to.begin());
  };
  copy(tarvo::window_icon_16(), icon.small);
  copy(tarvo::window_icon_32(), icon.medium);
  copy(tarvo::window_icon_64(), icon.big);
  return icon;
}

}  // namespace

int main(int argc, char** argv) {
  // The crash hooks are the process's first act: run installs them before it reads the
  // command line, and nothing before it starts a thread or touches a file.
  tarvo::start::set_crash_hook_installer(tarvo::crash::install_crash_hooks);
  tarvo::process_started();
  support::set_thread_name("main");
  tarvo::set_crash_screen_maker(tarvo::crash::make_crash_screen);
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return tarvo::start::run(args, [] {
    // Only the running instance gets this far: a later start that hands its argument over
    // ends without a thread, a window or a folder of its own.
    support::Runtime runtime;
    auto entered = runtime.enter();
    auto shown = tarvo::start::launch_window(
        [](int& status) { return tarvo::app_main_wrapper(status); },
        {.after_window = [] { ui::release_ui_audio(); }, .hidden = false, .icon = game_icon()});
    if (!shown) {
      // One line a user can act on, not a panic's report and a core dump.
      std::fprintf(stderr, "tarvo: %s\n", shown.error().message().c_str());
      return 1;
    }
    return *shown;
  });
}
