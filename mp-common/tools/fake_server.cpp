// mp-fake-server: the small room server on 127.0.0.1, for trying the client by hand.
// Prints the port it listens on (one line), then serves until SIGINT or SIGTERM.
//
//   mp-fake-server [port]
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "mp-common/testing/room_server.h"
#include "support/runtime.h"

int main(int argc, char** argv) {
  unsigned long port = 0;
  if (argc > 2 || (argc == 2 && (port = std::strtoul(argv[1], nullptr, 10)) > 65535)) {
    std::fprintf(stderr, "usage: mp-fake-server [port]\n");
    return 2;
  }
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  // Blocked before any thread starts, so every thread leaves them to sigwait below.
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  support::Runtime runtime;
  tarvo_mp_common::testing::RoomServer server(runtime, static_cast<std::uint16_t>(port));
  std::printf("%u\n", static_cast<unsigned>(server.port()));
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stop, &signal);
  return 0;
}
