#include "platform/desktop_open.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace platform {

namespace {

class XdgOpener final : public DesktopOpener {
 public:
  support::Result<void> open(const std::string& target) override {
    std::string program = "xdg-open";
    std::vector<char*> argv = {program.data(), const_cast<char*>(target.c_str()), nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0)
      return support::failf(support::ErrorKind::Io, "failed to start xdg-open: {}", std::strerror(rc));
    try {
      std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
      }).detach();
    } catch (const std::system_error&) {
      // The child is left to be reaped when the process ends; the link still opens.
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
