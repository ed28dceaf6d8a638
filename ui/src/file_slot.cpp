#include "ui/file_slot.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>

#include <fmt/format.h>

#include "log/log.h"
#include "ui/input.h"
#include "requests.h"
#include "support/runtime.h"
#include "support/utf8.h"

extern char** environ;

namespace quil::scene {

namespace {

struct FileSlot {
  std::optional<std::string> id;
  std::optional<std::string> path;
  // Counts requests, so the dialog of a superseded one cannot answer the newer.
  std::uint64_t request = 0;
  std::optional<support::Error> failure;
};

std::mutex slot_lock;
FileSlot slot;

std::mutex runner_lock;
ProgramRunner test_runner;

ProgramRunner current_runner() {
  std::lock_guard guard(runner_lock);
  if (test_runner) return test_runner;
  return run_program;
}

std::string errno_text(int code) { return std::strerror(code); }

// Closes a descriptor once, whichever way the function leaves.
struct Fd {
  int fd = -1;
  ~Fd() { close_now(); }
  void close_now() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

struct FileActions {
  posix_spawn_file_actions_t actions;
  FileActions() { posix_spawn_file_actions_init(&actions); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
};

// The dialog programs in the order they are tried, with the arguments that make each pick
// one existing file.
const std::array<std::vector<std::string>, 2> kDialogs{
    std::vector<std::string>{"zenity", "--file-selection"},
    std::vector<std::string>{"kdialog", "--getopenfilename"},
};

// Blocking-pool side of a file request: runs the first dialog program found and hands
// its answer (or its failure) back to the slot.
void run_file_dialog(ProgramRunner runner, std::string id, std::uint64_t request) {
  support::Result<std::optional<std::string>> answer = support::fail("no file dialog was run");
  bool found = false;
  for (const auto& argv : kDialogs) {
    auto run = runner(argv);
    if (!run && run.error().kind() == support::ErrorKind::NotFound) continue;
    found = true;
    if (!run) {
      support::Error error = std::move(run.error());
      error.context(fmt::format("failed to run {}", argv[0]));
      answer = std::unexpected(std::move(error));
    } else {
      answer = support::with_context(read_file_dialog_output(run->output, run->status),
                                     fmt::format("{} gave no usable answer", argv[0]));
    }
    break;
  }
  if (!found)
    answer = support::fail("no file dialog program found: install zenity or kdialog",
                           support::ErrorKind::NotFound);

  std::lock_guard guard(slot_lock);
  if (slot.request != request) return;  // a newer request owns the slot now
  if (!answer) {
    answer.error().context("failed to pick a file");
    slot.failure = std::move(answer.error());
    return;
  }
  if (*answer) {
    slot.id = std::move(id);
    slot.path = std::move(**answer);
  }
}

}  // namespace

void return_file(std::string id, std::string path) {
  std::lock_guard guard(slot_lock);
  slot.id = std::move(id);
  slot.path = std::move(path);
}

std::optional<FileAnswer> take_file() {
  std::lock_guard guard(slot_lock);
  if (!slot.path) return std::nullopt;
  if (!slot.id) {
    slot.path.reset();
    return std::nullopt;
  }
  return FileAnswer{*slot.id, *std::exchange(slot.path, std::nullopt)};
}

void request_file(std::string id) {
  std::uint64_t request;
  {
    std::lock_guard guard(slot_lock);
    slot.id = id;
    slot.path.reset();
    request = ++slot.request;
  }
  auto job = [runner = current_runner(), id = std::move(id), request]() mutable {
    run_file_dialog(std::move(runner), std::move(id), request);
  };
  support::current_runtime("request_file").spawn_blocking(std::move(job));
}

support::Result<DialogRun> run_program(const std::vector<std::string>& argv) {
  support::check(!argv.empty(), "run_program needs a program name");
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0)
    return support::fail(fmt::format("pipe: {}", errno_text(errno)), support::ErrorKind::Io);
  Fd read_end{fds[0]};
  Fd write_end{fds[1]};

  FileActions fa;
  // Only the answer is read: no input, and the dialog's own diagnostics go nowhere. The
  // program inherits no descriptor of ours beyond these three.
  posix_spawn_file_actions_addopen(&fa.actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&fa.actions, write_end.fd, 1);
  posix_spawn_file_actions_addopen(&fa.actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&fa.actions, 3);

  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, argv[0].c_str(), &fa.actions, nullptr, args.data(), environ);
  write_end.close_now();
  if (rc != 0) {
    return support::fail(fmt::format("cannot start {}: {}", argv[0], errno_text(rc)),
                         rc == ENOENT ? support::ErrorKind::NotFound : support::ErrorKind::Io);
  }

  DialogRun run;
  bool too_large = false;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(read_end.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Past the bound the rest is read and dropped, so the program never blocks on a full pipe.
    const std::size_t room = kMaxDialogOutput - std::min(kMaxDialogOutput, run.output.size());
    if (static_cast<std::size_t>(n) > room) too_large = true;
    run.output.append(buffer, std::min(room, static_cast<std::size_t>(n)));
  }
  read_end.close_now();

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR)
      return support::fail(fmt::format("waiting for {}: {}", argv[0], errno_text(errno)),
                           support::ErrorKind::Io);
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (too_large)
    return support::fail(fmt::format("{} wrote more than {} bytes", argv[0], kMaxDialogOutput),
                         support::ErrorKind::TooLarge);
  return run;
}

void set_program_runner_for_tests(ProgramRunner runner) {
  std::lock_guard guard(runner_lock);
  test_runner = std::move(runner);
}

support::Result<std::optional<std::string>> read_file_dialog_output(std::string_view output, int status) {
  if (status == 1) return std::optional<std::string>();
  if (status != 0) return support::fail(fmt::format("the dialog ended with status {}", status));
  if (output.ends_with('\n')) output.remove_suffix(1);
  if (output.empty()) return std::optional<std::string>();
  if (output.find('\0') != std::string_view::npos) return support::fail("the path holds a NUL byte");
  return std::optional<std::string>(support::utf8_lossy(output));
}

namespace detail {

std::optional<support::Error> take_file_request_failure() {
  std::lock_guard guard(slot_lock);
  return std::exchange(slot.failure, std::nullopt);
}

void reset_file_slot() {
  std::lock_guard guard(slot_lock);
  slot.id.reset();
  slot.path.reset();
  slot.failure.reset();
  ++slot.request;
}

}  // namespace detail

}  // namespace quil::scene
