#include "platform/spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

#include "platform/fd.h"
#include "platform/os_error.h"
#include "support/thread.h"

extern char** environ;

namespace platform {

namespace {

// Children whose reaper thread could not be started; each later spawn reaps those that
// have ended, so a refused thread costs at most a short-lived zombie.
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

int exit_code(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

struct FileActions {
  posix_spawn_file_actions_t actions;
  FileActions() { posix_spawn_file_actions_init(&actions); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
};

struct Attributes {
  posix_spawnattr_t attr;
  Attributes() { posix_spawnattr_init(&attr); }
  ~Attributes() { posix_spawnattr_destroy(&attr); }
  Attributes(const Attributes&) = delete;
  Attributes& operator=(const Attributes&) = delete;
};

void route(FileActions& fa, int fd, Stream stream) {
  if (stream == Stream::Null) posix_spawn_file_actions_addopen(&fa.actions, fd, "/dev/null", O_WRONLY, 0);
}

}  // namespace

Child::Child(Child&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}

Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    detach();
    pid_ = std::exchange(other.pid_, -1);
  }
  return *this;
}

Child::~Child() { detach(); }

support::Result<int> Child::wait() {
  if (pid_ < 0) return support::fail("the child was already waited for", support::ErrorKind::InvalidInput);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) {
      const int code = errno;
      pid_ = -1;  // not ours to wait for any more
      return std::unexpected(os_error("waitpid", code));
    }
  }
  pid_ = -1;
  return exit_code(status);
}

void Child::detach() {
  if (pid_ < 0) return;
  const pid_t pid = std::exchange(pid_, -1);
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
}

support::Result<Child> spawn(std::span<const std::string> argv, const SpawnOptions& options) {
  if (argv.empty()) return support::fail("no program to start", support::ErrorKind::InvalidInput);
  const std::string& program = argv.front();
  if (std::ranges::any_of(argv, [](const std::string& a) { return a.find('\0') != std::string::npos; }))
    return support::failf(support::ErrorKind::InvalidInput, "an argument of {} holds a NUL", program);
  const bool bare = program.find('/') == std::string::npos;
  if (!(options.search_path && bare) && !program.starts_with('/'))
    return support::failf(support::ErrorKind::InvalidInput, "cannot start {}: not an absolute path", program);
  reap_ended_children();

  FileActions fa;
  posix_spawn_file_actions_addopen(&fa.actions, 0, "/dev/null", O_RDONLY, 0);
  if (options.output_fd >= 0) {
    posix_spawn_file_actions_adddup2(&fa.actions, options.output_fd, 1);
  } else {
    route(fa, 1, options.output);
  }
  if (options.errors_fd >= 0) {
    posix_spawn_file_actions_adddup2(&fa.actions, options.errors_fd, 2);
  } else {
    route(fa, 2, options.errors);
  }
  posix_spawn_file_actions_addclosefrom_np(&fa.actions, 3);
  Attributes attributes;
  if (options.new_session) posix_spawnattr_setflags(&attributes.attr, POSIX_SPAWN_SETSID);

  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  if (options.environment) {
    env.reserve(options.environment->size() + 1);
    for (const std::string& e : *options.environment) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
  }
  char** envp = options.environment ? env.data() : environ;

  pid_t pid = 0;
  const int rc = options.search_path
                     ? ::posix_spawnp(&pid, program.c_str(), &fa.actions, &attributes.attr, args.data(), envp)
                     : ::posix_spawn(&pid, program.c_str(), &fa.actions, &attributes.attr, args.data(), envp);
  if (rc != 0) return std::unexpected(os_error("cannot start " + program, rc));
  return Child(pid);
}

support::Result<ProgramRun> run(std::span<const std::string> argv, const RunOptions& options) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::unexpected(os_error("pipe", errno));
  UniqueFd read_end(fds[0]);
  UniqueFd write_end(fds[1]);
  auto child =
      spawn(argv, {.errors = Stream::Null, .output_fd = write_end.get(), .search_path = options.search_path});
  write_end.reset();  // the child's copy is the only writer left, so its end is our end of file
  if (!child) return std::unexpected(std::move(child).error());

  ProgramRun run;
  bool too_large = false;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(read_end.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    const std::size_t room = options.output_limit - std::min(options.output_limit, run.output.size());
    if (std::size_t(n) > room) too_large = true;
    run.output.append(buffer, std::min(room, std::size_t(n)));
  }
  read_end.reset();
  run.status = TRY(support::with_context(child->wait(), [&] { return "waiting for " + argv.front(); }));
  if (too_large)
    return support::failf(support::ErrorKind::TooLarge, "{} wrote more than {} bytes", argv.front(),
                          options.output_limit);
  return run;
}

namespace {

class SystemDetachedStarter final : public DetachedStarter {
 public:
  support::Result<void> start(std::span<const std::string> argv) override {
    auto child = spawn(argv, {.output = Stream::Null, .errors = Stream::Null, .new_session = true});
    if (!child) return std::unexpected(std::move(child).error());
    child->detach();
    return {};
  }
};

}  // namespace

DetachedStarter& detached_starter() {
  static SystemDetachedStarter starter;  // stateless
  return starter;
}

}  // namespace platform
