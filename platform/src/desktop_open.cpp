#include "platform/desktop_open.h"

#include <string>
#include <vector>

#include "platform/spawn.h"

namespace platform {

namespace {

class XdgOpener final : public DesktopOpener {
 public:
  support::Result<void> open(const std::string& target) override {
    const std::vector<std::string> argv{"xdg-open", target};
    // The handler inherits our standard streams, as a program started from a terminal
    // would; its input is /dev/null.
    auto child = spawn(argv, {.search_path = true});
    if (!child)
      return support::failf(support::ErrorKind::Io, "failed to start xdg-open: {}", child.error().one_line());
    // The handler has started, so the open succeeded whether or not a thread waits for it.
    child->detach();
    return {};
  }
};

}  // namespace

DesktopOpener& xdg_opener() {
  static XdgOpener opener;  // stateless
  return opener;
}

}  // namespace platform
