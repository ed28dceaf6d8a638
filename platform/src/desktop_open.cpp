#include "platform/desktop_open.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "support/thread.h"

extern char** environ;

namespace platform {

namespace {

// Children whose reaper thread could not be started; each later open reaps those that
// have ended, so a refused thread costs at most a short-lived zombie, never the link.
std::mutex g_unreaped_mutex;
std::vector<pid_t> g_unreaped;

void reap_ended_children() {
  std::lock_guard lock(g_unreaped_mutex);
  std::erase_if(g_unreaped, [](pid_t pid) {
    int status = 0;
    pid_t r = 0;
    while ((r = ::waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    return r != 0;  // ended (or no longer ours)
  });
}

class XdgOpener final : public DesktopOpener {
 public:
  support::Result<void> open(const std::string& target) override {
    reap_ended_children();
    std::string program = "xdg-open";
    std::vector<char*> argv = {program.data(), const_cast<char*>(target.c_str()), nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0)
      return support::failf(support::ErrorKind::Io, "failed to start xdg-open: {}", std::strerror(rc));
    // The handler has started, so the open succeeded whether or not a thread waits for it.
    auto reaper = support::spawn_thread([pid] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    });
    if (reaper) {
      reaper->detach();
    } else {
      std::lock_guard lock(g_unreaped_mutex);
      g_unreaped.push_back(pid);
    }
    return {};
  }
};

}  // namespace

DesktopOpener& xdg_opener() {
  static XdgOpener opener;  // stateless
  return opener;
}

}  // namespace platform
