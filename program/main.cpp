// Process entry: the command line, the single instance and the window. The game's own main
// routine (start-up sequence, scenes) is not there yet; until then the window shows an empty
// frame until it is closed.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "app/crash.h"
#include "app/start.h"
#include "framework/camera.h"
#include "framework/color.h"
#include "framework/context.h"
#include "support/frame_task.h"
#include "support/panic.h"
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

support::FrameTask<void> empty_frames() {
  for (;;) {
    framework::clear_background(framework::BLACK);
    co_await support::next_frame();
  }
}

}  // namespace

int main(int argc, char** argv) {
  support::set_thread_name("main");
  tarvo::start::set_crash_hook_installer(tarvo::crash::install_crash_hooks);
  support::Runtime runtime;
  auto entered = runtime.enter();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  int status = 0;
  const int ran = tarvo::start::run(args, [&status] {
    auto shown = tarvo::start::launch_window([] { return empty_frames(); },
                                             {.after_window = {}, .hidden = false, .icon = game_icon()});
    if (!shown) {
      // One line a user can act on, not a panic's report and a core dump.
      std::fprintf(stderr, "tarvo: %s\n", shown.error().message().c_str());
      status = 1;
    }
  });
  return ran != 0 ? ran : status;
}
