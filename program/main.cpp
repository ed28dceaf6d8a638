// Process entry. For now it brings up the process-wide pieces every later stage needs
// (thread naming, crash handlers, the runtime entered on this thread) and reports its
// version; the application's main routine arrives with the application shell.

#include <fmt/format.h>

#include "support/panic.h"
#include "support/runtime.h"
#include "support/thread.h"

int main() {
  support::set_thread_name("main");
  support::install_fatal_handlers();
  support::Runtime runtime;
  auto entered = runtime.enter();
  fmt::print(stderr, "tarvo {}\n", TARVO_VERSION);
  return 0;
}
