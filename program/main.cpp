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
#include "support/panic.h"
#include "ui/sound.h"
#include "support/runtime.h"
#include "support/thread.h"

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
  tarvo::process_started();
  support::set_thread_name("main");
  tarvo::start::set_crash_hook_installer(tarvo::crash::install_crash_hooks);
  tarvo::set_crash_screen_maker(tarvo::crash::make_crash_screen);
  support::Runtime runtime;
  auto entered = runtime.enter();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return tarvo::start::run(args, [] {
    auto shown = tarvo::start::launch_window(
        [](int& status) { return tarvo::app_main_wrapper(status); },
        {.after_window = [] { quil::ui::release_ui_audio(); }, .hidden = false, .icon = game_icon()});
    if (!shown) {
      // One line a user can act on, not a panic's report and a core dump.
      std::fprintf(stderr, "tarvo: %s\n", shown.error().message().c_str());
      return 1;
    }
    return *shown;
  });
}
