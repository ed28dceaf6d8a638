#pragma once
// A dummy JACK sound server of the test's own (no sound card, no real-time rights), under a
// name no other run shares, so the built game has an output device to play its music on.
// Debian's PortAudio carries the JACK host API; with no ALSA card on the machine the JACK
// server becomes PortAudio's default output, which the game picks. Stopped when the
// object goes, also when the test fails.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/spawn.h"

namespace appmaingl {

inline std::optional<std::filesystem::path> on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return std::nullopt;
  std::stringstream dirs(path);
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::filesystem::path candidate = std::filesystem::path(dir) / name;
    if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

class SoundServer {
 public:
  ~SoundServer() { stop(); }

  // Starts "jackd -n <name> --no-realtime -d dummy -r 48000 -p 1024" and waits (up to
  // `limit`) until it takes clients; the error text when it does not.
  std::optional<std::string> start(std::chrono::seconds limit = std::chrono::seconds(15)) {
    name_ = "tarvo-journey-" + std::to_string(::getpid());
    platform::SpawnOptions options;
    options.output = platform::Stream::Null;
    options.errors = platform::Stream::Null;
    options.search_path = true;
    std::vector<std::string> env{"JACK_NO_AUDIO_RESERVATION=1"};
    for (const char* keep : {"PATH", "HOME"})
      if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
    options.environment = std::move(env);
    // Through setpriv (util-linux), the server dies with the test process: a test that
    // ctest kills, or that crashes, would otherwise leave it running, and the servers
    // left over make later runs' servers fail to start.
    std::vector<std::string> argv{"jackd", "-n",    name_, "--no-realtime", "-d", "dummy",
                                  "-r",    "48000", "-p",  "1024"};
    if (on_path("setpriv")) argv.insert(argv.begin(), {"setpriv", "--pdeathsig", "KILL"});
    auto started = platform::spawn(argv, options);
    if (!started) return started.error().display();
    child_.emplace(std::move(*started));
    // jack_wait -w returns once the server answers (or the time is up).
    auto ready = platform::run(
        std::vector<std::string>{"jack_wait", "-s", name_, "-w", "-t", std::to_string(limit.count())},
        platform::RunOptions{.search_path = true});
    if (!ready) return ready.error().display();
    if (ready->output.find("server is available") == std::string::npos)
      return "jackd did not come up within " + std::to_string(limit.count()) + " s: " + ready->output;
    return std::nullopt;
  }

  const std::string& name() const { return name_; }

  // The ports the server holds now, one a line (jack_lsp).
  std::string ports() const {
    auto listed = platform::run(std::vector<std::string>{"jack_lsp", "-s", name_},
                                platform::RunOptions{.search_path = true});
    return listed ? listed->output : std::string();
  }

  // SIGTERM, and SIGKILL when the server has not ended five seconds later.
  void stop() {
    if (!child_) return;
    ::kill(child_->pid(), SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    siginfo_t info{};
    while (std::chrono::steady_clock::now() < deadline &&
           !(::waitid(P_PID, static_cast<id_t>(child_->pid()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
             info.si_pid == child_->pid()))
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (info.si_pid != child_->pid()) ::kill(child_->pid(), SIGKILL);
    static_cast<void>(child_->wait());
    child_.reset();
  }

 private:
  std::string name_;
  std::optional<platform::Child> child_;
};

}  // namespace appmaingl
