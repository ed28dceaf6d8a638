// Process entry: the command line, the single instance and the window. The game's own main
// routine (start-up sequence, scenes) is not there yet; until then the window shows an empty
// frame until it is closed.

#include <string>
#include <vector>

#include "app/platform.h"
#include "framework/camera.h"
#include "framework/color.h"
#include "framework/context.h"
#include "support/frame_task.h"
#include "support/panic.h"
#include "support/runtime.h"
#include "support/thread.h"

namespace {

support::FrameTask<void> empty_frames() {
  for (;;) {
    framework::clear_background(framework::BLACK);
    co_await support::next_frame();
  }
}

}  // namespace

int main(int argc, char** argv) {
  support::set_thread_name("main");
  tarvo::platform::set_crash_hook_installer([] { support::install_fatal_handlers(); });
  support::Runtime runtime;
  auto entered = runtime.enter();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return tarvo::platform::run(args, [] { tarvo::platform::launch_window([] { return empty_frames(); }); });
}
