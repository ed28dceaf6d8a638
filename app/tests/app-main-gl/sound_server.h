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
  //
  // The name is one of a few fixed ones, the first no live server holds. JACK keeps its
  // servers in a registry of eight places that outlives them: a server that is killed
  // keeps its place, and only a later server of the same name takes it back. Names of
  // their own (one per test process) would fill the registry a killed run at a time, until
  // no server of this machine could start.
  std::optional<std::string> start(std::chrono::seconds limit = std::chrono::seconds(15)) {
    std::string last_error = "every server name is taken";
    for (int place = 0; place < kNames; ++place) {
      name_ = "tarvo-journey-" + std::to_string(place);
      if (running(name_)) continue;
      auto error = start_named(limit);
      if (!error) return std::nullopt;
      last_error = *error;
      stop();
      // A server of this name that came up meanwhile holds it: try the next one.
      if (!running(name_)) return last_error;
    }
    return last_error;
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
  static constexpr int kNames = 4;

  // Whether a server of `name` answers now.
  static bool running(const std::string& name) {
    auto checked = platform::run(std::vector<std::string>{"jack_wait", "-s", name, "-c"},
                                 platform::RunOptions{.search_path = true});
    return checked && checked->output.find("running") != std::string::npos &&
           checked->output.find("not running") == std::string::npos;
  }

  std::optional<std::string> start_named(std::chrono::seconds limit) {
    platform::SpawnOptions options;
    options.output = platform::Stream::Null;
    options.errors = platform::Stream::Null;
    options.search_path = true;
    std::vector<std::string> env{"JACK_NO_AUDIO_RESERVATION=1"};
    for (const char* keep : {"PATH", "HOME"})
      if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
    options.environment = std::move(env);
    // Through setpriv (util-linux), the server dies with the test process: a test that
    // ctest kills, or that crashes, would otherwise leave it running.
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
    // The server that answered must be ours, not one of the same name that started first.
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(child_->pid()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == child_->pid())
      return "jackd " + name_ + " ended at its start: another server holds the name";
    return std::nullopt;
  }

  std::string name_;
  std::optional<platform::Child> child_;
};

}  // namespace appmaingl
