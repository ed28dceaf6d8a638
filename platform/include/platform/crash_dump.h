#pragma once
// Writing a crash dump from a dying thread: everything here may run inside a fatal-signal
// handler, so it uses open, write, read, mkdir and close only, formats into buffers the
// caller keeps on its stack and never allocates. Every failure is reported as false and
// nothing else; the caller goes on dying either way.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// Text built in a fixed buffer. What does not fit is cut off and `truncated()` says so;
// the buffer always ends in a NUL, so `c_str()` can be handed to a system call.
template <std::size_t N>
class FixedText {
 public:
  static_assert(N > 1);

  FixedText& append(std::string_view text) noexcept {
    for (char c : text) {
      if (size_ + 1 >= N) {
        truncated_ = true;
        break;
      }
      data_[size_++] = c;
    }
    data_[size_] = '\0';
    return *this;
  }
  FixedText& append_decimal(std::uint64_t value) noexcept {
    char digits[20];
    std::size_t n = 0;
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    char out[20];
    for (std::size_t i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
    return append(std::string_view(out, n));
  }
  // "0x" and lower-case hex digits without leading zeros.
  FixedText& append_hex(std::uintptr_t value) noexcept {
    char digits[2 * sizeof(std::uintptr_t)];
    std::size_t n = 0;
    do {
      digits[n++] = "0123456789abcdef"[value & 0xf];
      value >>= 4;
    } while (value != 0);
    char out[2 + sizeof digits];
    out[0] = '0';
    out[1] = 'x';
    for (std::size_t i = 0; i < n; ++i) out[2 + i] = digits[n - 1 - i];
    return append(std::string_view(out, n + 2));
  }
  void clear() noexcept {
    size_ = 0;
    truncated_ = false;
    data_[0] = '\0';
  }

  const char* c_str() const noexcept { return data_; }
  std::string_view view() const noexcept { return {data_, size_}; }
  bool truncated() const noexcept { return truncated_; }

 private:
  char data_[N] = {};
  std::size_t size_ = 0;
  bool truncated_ = false;
};

// Makes `path` (absolute) and each missing folder above it with mode 0700; folders that
// already exist are left as they are. True when the whole path is a folder afterwards.
bool make_private_dirs(const char* path) noexcept;

// Creates or truncates the file at `path` for writing, mode 0600, refusing a symbolic link
// in the last place (O_CREAT|O_TRUNC|O_NOFOLLOW|O_CLOEXEC). The descriptor, or -1.
int open_dump_file(const char* path) noexcept;

// Writes all of `bytes`, retrying interrupted and short writes.
bool write_fully(int fd, std::string_view bytes) noexcept;

// Copies the lines of /proc/self/maps whose mapping may execute ("r-xp ..."), so that raw
// frame addresses can be turned into file offsets later, away from the machine.
bool write_executable_mappings(int fd) noexcept;

// Writes the lines of a maps listing read from `source` whose permissions allow executing;
// the other lines and an over-long line's excess are left out. For the live listing above
// and for tests that feed a listing of their own.
bool copy_executable_lines(int source, int fd) noexcept;

// Whole seconds of the system clock since 1970, 0 when the clock lies before 1970.
std::uint64_t unix_seconds_now() noexcept;

}  // namespace platform
