#include "platform/desktop_open.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "log/log.h"
#include "platform/fd.h"
#include "platform/spawn.h"
#include "support/escaped_text.h"
#include "support/thread.h"

namespace platform {

namespace {

constexpr std::string_view kTarget = "platform::xdg_open";
// A line longer than this is logged in pieces of this size.
constexpr std::size_t kLineLimit = 4096;

void log_line(std::string_view line) {
  if (!line.empty()) QUIL_DEBUG(kTarget, "{}", support::escaped_text(line, kLineLimit));
}

// Logs what the handler writes, line by line, until every program holding the pipe's
// write end (xdg-open, and whatever it starts) has let go of it.
void log_output(UniqueFd from) {
  std::string line;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(from.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (const char c : std::string_view(buffer, static_cast<std::size_t>(n))) {
      if (c == '\n') {
        log_line(line);
        line.clear();
      } else {
        line += c;
        if (line.size() == kLineLimit) {
          log_line(line);
          line.clear();
        }
      }
    }
  }
  log_line(line);
}

class XdgOpener final : public DesktopOpener {
 public:
  support::Result<void> open(const std::string& target) override {
    const std::vector<std::string> argv{"xdg-open", target};
    // The handler's complaints (a missing file manager, say) are ours to keep: they go
    // into the log, so the standard error holds our own lines only. Its input is
    // /dev/null. Without a pipe or a thread to read it, its output goes nowhere.
    SpawnOptions options{.output = Stream::Null, .errors = Stream::Null, .search_path = true};
    UniqueFd write_end;
    if (int fds[2]; ::pipe2(fds, O_CLOEXEC) == 0) {
      UniqueFd read_end(fds[0]);
      write_end = UniqueFd(fds[1]);
      auto reader = support::spawn_named_thread(
          "xdg-open-log", [from = std::move(read_end)]() mutable { log_output(std::move(from)); });
      if (reader) {
        reader->detach();
        options.output_fd = options.errors_fd = write_end.get();
      } else {
        write_end.reset();
      }
    }
    auto child = spawn(argv, options);
    write_end.reset();  // the child's copies are the only writers left: their end is the reader's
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
