#pragma once
// Starting programs: always from an argument vector (never through a shell), with standard
// input on /dev/null and no descriptor of ours beyond the three standard streams, and
// every child reaped, by its owner or in the background.

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "support/error.h"

namespace platform {

// Where a child's standard output or error goes.
enum class Stream { Inherit, Null };

struct SpawnOptions {
  Stream output = Stream::Inherit;
  Stream errors = Stream::Inherit;
  // When ≥ 0, the child's standard output instead (a pipe's write end, say).
  int output_fd = -1;
  // When ≥ 0, the child's standard error instead.
  int errors_fd = -1;
  // The child's whole environment ("NAME=value" each); ours when absent.
  std::optional<std::vector<std::string>> environment = std::nullopt;
  // A session of its own: the child outlives our terminal and our process group.
  bool new_session = false;
  // argv[0] may be a bare name, looked up on PATH (the desktop's programs are found so);
  // otherwise it must be an absolute path.
  bool search_path = false;
};

// A started program. It is waited for with wait(), or handed to the background reaper
// with detach(); one that is neither when dropped is detached, so no child stays a zombie.
class Child {
 public:
  explicit Child(pid_t pid) noexcept : pid_(pid) {}
  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();

  pid_t pid() const noexcept { return pid_; }
  // Waits for the end: the exit code, or -1 when a signal ended the program.
  support::Result<int> wait();
  // Leaves the child to a reaper thread (or, when no thread can be started, to the next
  // spawn, which reaps the children that have ended meanwhile).
  void detach();

 private:
  pid_t pid_ = -1;
};

// Starts argv[0] with the arguments argv[1…]. Fails with InvalidInput for an empty vector,
// an argument holding a NUL or a program that is not an absolute path (unless
// `search_path`), and with the os_error "cannot start <program>" when the program cannot
// be run (NotFound when there is none, PermissionDenied when it may not be executed).
support::Result<Child> spawn(std::span<const std::string> argv, const SpawnOptions& options = {});

struct RunOptions {
  // Output beyond this many bytes is read and dropped (so the program never blocks on a
  // full pipe), and the run is then a TooLarge error.
  std::size_t output_limit = 64 * 1024;
  bool search_path = false;
};

struct ProgramRun {
  std::string output;  // what the program wrote to its standard output
  int status = 0;      // its exit code, or -1 when a signal ended it
};

// Starts programs that outlive this one (the update script, which puts a new version in
// place and starts it again): in a session of their own, their standard streams on
// /dev/null, never waited for.
class DetachedStarter {
 public:
  virtual ~DetachedStarter() = default;
  // argv[0] is an absolute path; spawn's errors.
  virtual support::Result<void> start(std::span<const std::string> argv) = 0;
};
DetachedStarter& detached_starter();

// Runs a program to its end: spawn's rules, standard error on /dev/null, standard output
// captured. A status other than 0 is no error here; what it means is the caller's.
support::Result<ProgramRun> run(std::span<const std::string> argv, const RunOptions& options = {});

}  // namespace platform
