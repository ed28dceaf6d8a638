#pragma once
// Runs the built game as its own process over fresh folders (a home, a data folder, a
// runtime folder) with the service's addresses behind a proxy on 127.0.0.1 that refuses, so
// nothing is looked up or reached elsewhere. The sound devices are the machine's: the test
// machines have none, and the menus then run on the null output, unless the test hands the
// program a sound server of its own. Its standard error goes
// to a file the test reads as it goes.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/fd.h"
#include "platform/spawn.h"
#include "support/testing/temp_dir.h"

namespace appmaingl {

inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct ProgramRun {
  support::testing::TempDir dir;
  std::filesystem::path home = dir.path() / "home";
  std::filesystem::path data_home = dir.path() / "xdg-data";
  std::filesystem::path runtime = dir.path() / "xdg-runtime";
  std::filesystem::path errors = dir.path() / "stderr.txt";
  std::optional<platform::Child> child;

  // `exe` is the program to start (the built one, or a copy in a tree of the test's);
  // `extra` adds "NAME=value" entries to its environment (the sound server to use, say),
  // each in place of a variable of that name kept from the test's (the display, say).
  void start(const std::string& exe, const std::vector<std::string>& extra = {}) {
    for (const auto& p : {home, data_home, runtime}) std::filesystem::create_directories(p);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    std::vector<std::string> env{"HOME=" + home.string(),
                                 "XDG_DATA_HOME=" + data_home.string(),
                                 "XDG_RUNTIME_DIR=" + runtime.string(),
                                 "https_proxy=http://127.0.0.1:9",
                                 "HTTPS_PROXY=http://127.0.0.1:9",
                                 "http_proxy=http://127.0.0.1:9",
                                 "ALL_PROXY=http://127.0.0.1:9",
                                 "NO_COLOR=1"};
    for (const char* keep : {"DISPLAY", "PATH", "XAUTHORITY", "LANG"})
      if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
    for (const std::string& entry : extra) {
      if (const auto equals = entry.find('='); equals != std::string::npos) {
        const std::string name = entry.substr(0, equals + 1);
        std::erase_if(env, [&](const std::string& kept) { return kept.starts_with(name); });
      }
      env.push_back(entry);
    }
    platform::UniqueFd err(::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    ASSERT_TRUE(err.valid()) << "cannot make " << errors;
    platform::SpawnOptions options;
    options.output = platform::Stream::Null;
    options.errors_fd = err.get();
    options.environment = std::move(env);
    auto started = platform::spawn(std::vector<std::string>{exe}, options);
    ASSERT_TRUE(started) << started.error().display();
    child.emplace(std::move(*started));
  }

  std::string stderr_text() const { return read_text(errors); }

  // True once standard error holds `text`; false when the program ended first or the time
  // ran out.
  bool wait_for_line(const std::string& text, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      if (stderr_text().find(text) != std::string::npos) return true;
      if (ended()) return stderr_text().find(text) != std::string::npos;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // The exit code once the program has ended within `limit`; none (and the program
  // killed) otherwise.
  std::optional<int> wait_exit(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      if (ended()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!ended()) {
      ::kill(child->pid(), SIGKILL);
      static_cast<void>(child->wait());
      child.reset();
      return std::nullopt;
    }
    auto code = child->wait();
    child.reset();
    return code ? std::optional<int>(*code) : std::nullopt;
  }

  ~ProgramRun() {
    if (child) {
      ::kill(child->pid(), SIGKILL);
      static_cast<void>(child->wait());
    }
  }

 private:
  bool ended() {
    if (!child) return true;
    siginfo_t info{};
    // Looks without reaping, so wait() still gets the code.
    return ::waitid(P_PID, static_cast<id_t>(child->pid()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == child->pid();
  }
};

}  // namespace appmaingl
