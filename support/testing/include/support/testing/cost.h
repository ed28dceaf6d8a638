#pragma once
// Measures what one call costs, for tests that bound the work and memory a reader of
// outside input may spend: the call runs in a forked child, so its peak resident memory
// is its own and a hang cannot stop the test run.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace support::testing {

struct Cost {
  bool finished = false;         // the call returned within the guard time
  std::uint64_t peak_bytes = 0;  // growth of peak resident memory during the call
  double cpu_seconds = 0;        // user and system time of the call
  std::string outcome;           // what the call returned
};

// Sanitizer builds pad every block and keep freed memory in quarantine for a while (ASan);
// ThreadSanitizer adds shadow memory of two to four bytes for every byte the program
// touches. Both run several times slower. Bounds on what a call may cost are widened by
// these factors there, and stay tight in every other build.
#if defined(__SANITIZE_THREAD__)
inline constexpr std::uint64_t sanitizer_memory_factor = 5;
inline constexpr double sanitizer_cpu_factor = 4;
#elif defined(__SANITIZE_ADDRESS__)
inline constexpr std::uint64_t sanitizer_memory_factor = 3;
inline constexpr double sanitizer_cpu_factor = 4;
#else
inline constexpr std::uint64_t sanitizer_memory_factor = 1;
inline constexpr double sanitizer_cpu_factor = 1;
#endif

// The peak memory allowed for reading an input that really decodes to `decoded_bytes`:
// four times that, and 16 MiB for the reader itself.
inline std::uint64_t peak_bound(std::uint64_t decoded_bytes) {
  return sanitizer_memory_factor * (4 * decoded_bytes + (std::uint64_t{16} << 20));
}

// The processor time allowed for a call that takes well under `seconds` in an optimised
// build.
inline double cpu_bound(double seconds) { return sanitizer_cpu_factor * seconds; }

// Runs `f` in a child process and reports its cost and outcome. A child that has not
// finished after `guard_seconds` is killed and reported unfinished.
inline Cost measure_in_child(const std::function<std::string()>& f, unsigned guard_seconds = 30) {
  struct Header {
    std::uint64_t peak_bytes;
    double cpu_seconds;
    std::uint64_t outcome_size;
  };
  Cost cost;
  int fds[2];
  if (pipe(fds) != 0) return cost;
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return cost;
  }
  if (pid == 0) {
    close(fds[0]);
    alarm(guard_seconds);
    auto seconds = [](const rusage& u) {
      return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
             double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    std::string outcome = f();
    getrusage(RUSAGE_SELF, &after);
    Header h{std::uint64_t(after.ru_maxrss - before.ru_maxrss) * 1024, seconds(after) - seconds(before),
             outcome.size()};
    bool ok = write(fds[1], &h, sizeof h) == ssize_t(sizeof h) &&
              write(fds[1], outcome.data(), outcome.size()) == ssize_t(outcome.size());
    _exit(ok ? 0 : 1);
  }
  close(fds[1]);
  std::string bytes;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    bytes.append(buf, std::size_t(n));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  Header h{};
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || bytes.size() < sizeof h) return cost;
  std::memcpy(&h, bytes.data(), sizeof h);
  if (bytes.size() != sizeof h + h.outcome_size) return cost;
  cost.finished = true;
  cost.peak_bytes = h.peak_bytes;
  cost.cpu_seconds = h.cpu_seconds;
  cost.outcome = bytes.substr(sizeof h);
  return cost;
}

}  // namespace support::testing
