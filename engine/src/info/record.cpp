// The info.yml form of the chart description.
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "engine/info.h"
#include "support/yaml/read.h"
#include "support/yaml/write.h"

namespace quil {

using support::Error;
using support::ErrorKind;

// The enum value indexes the name table, so a value past its end, such as one cast from a bad
// integer, gives "unknown".
std::string_view chart_format_name(ChartFormat format) {
  constexpr auto spec = enum_spec(ChartFormat{});
  const auto i = static_cast<std::size_t>(format);
  return i < spec.names.size() ? spec.names[i] : std::string_view("unknown");
}

// Stops at the first broken rule. Reading and writing both pass through here, so a description
// that could not be loaded again is not written either.
Result<void> check_chart_info(const ChartInfo& info) {
  const std::pair<std::string_view, float> floats[] = {
      {"difficulty", info.difficulty},
      {"previewStart", info.preview_start},
      {"previewEnd", info.preview_end.value_or(0.0f)},
      {"aspectRatio", info.aspect_ratio},
      {"backgroundDim", info.background_dim},
      {"lineLength", info.line_length},
      {"offset", info.offset},
  };
  for (const auto& [key, value] : floats)
    if (!std::isfinite(value))
      return support::failf(ErrorKind::InvalidData, "invalid value: `{}` must be a finite number, not {}",
                            key, value);
  // These name files in the chart's folder or archive; paths end at a NUL byte, so one
  // would open another file than the text says.
  const std::pair<std::string_view, const std::string*> files[] = {
      {"chart", &info.chart},
      {"music", &info.music},
      {"illustration", &info.illustration},
      {"unlockVideo", info.unlock_video ? &*info.unlock_video : nullptr}};
  for (const auto& [key, name] : files)
    if (name && name->find('\0') != std::string::npos)
      return support::failf(ErrorKind::InvalidData, "invalid value: `{}` holds a NUL byte", key);
  // An aspect ratio of 0 fails here as well as a negative one; NaN and infinity were already
  // refused above.
  if (!(info.aspect_ratio > 0.0f))
    return support::failf(ErrorKind::InvalidData, "invalid value: `aspectRatio` must be above 0, not {}",
                          info.aspect_ratio);
  // Dates stay within the years RFC 3339 can write, 0000 to 9999 in UTC.
  constexpr std::int64_t kFirst = -62167219200;  // 0000-01-01T00:00:00Z
  constexpr std::int64_t kLast = 253402300799;   // 9999-12-31T23:59:59Z
  const std::pair<std::string_view, const std::optional<support::UtcTime>*> dates[] = {
      {"created", &info.created}, {"updated", &info.updated}, {"chartUpdated", &info.chart_updated}};
  // An absent date passes. The last second, 253402300799, is accepted with nanos up to
  // 999,999,999, while 253402300800 is refused.
  for (const auto& [key, date] : dates)
    if (*date && ((*date)->nanos >= 1'000'000'000 || (*date)->seconds < kFirst || (*date)->seconds > kLast))
      return support::failf(ErrorKind::InvalidData,
                            "invalid value: `{}` is no date-time between the years 0000 and 9999", key);
  return {};
}

Result<ChartInfo> read_chart_info(std::string_view text) {
  auto info = TRY(support::yaml::read<ChartInfo>(text));
  TRY(check_chart_info(info));
  return info;
}

Result<std::string> write_chart_info(const ChartInfo& info) {
  TRY(check_chart_info(info));
  return support::yaml::write(info);
}

Result<std::string> write_chart_info(const std::optional<ChartInfo>& info) {
  // An absent description is written as a YAML null document.
  if (!info) return std::string("null\n");
  return write_chart_info(*info);
}

namespace {

// Takes the errno value as an argument so that callers can save it before cleaning up. ENOENT, for
// example, gives NotFound and a text ending in "(os error 2)" on Linux.
Error os_error(std::string_view what, int e) {
  const ErrorKind kind = e == ENOENT || e == ENOTDIR ? ErrorKind::NotFound
                         : e == EACCES || e == EPERM ? ErrorKind::PermissionDenied
                                                     : ErrorKind::Io;
  return Error(fmt::format("{}: {} (os error {})", what, std::strerror(e), e), kind);
}

// Owns one descriptor and closes it once. Copying is deleted because two owners would close the
// same number twice, perhaps after it was reused for another file.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { close(); }
  int get() const { return fd_; }
  int close() {
    if (fd_ < 0) return 0;
    const int r = ::close(fd_);
    // Marked closed even when ::close failed, so the destructor does not try again.
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

// write may accept only part of the bytes, so the view shrinks by what was taken until nothing is
// left. An interrupted call is repeated with the same bytes.
Result<void> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(os_error("cannot write the description", errno));
    }
    bytes.remove_prefix(std::size_t(n));
  }
  return {};
}

}  // namespace

// Replaces info.yml through a temporary file: write, sync, close, rename. Up to the rename, a
// failure leaves the old info.yml as it was, and readers see either the old file or the complete
// new one. The text is built and checked before the disk is touched.
Result<void> save_chart_info(const std::filesystem::path& folder, const ChartInfo& info) {
  const std::string text = TRY(write_chart_info(info));

  // Later calls work relative to this descriptor, so they stay in the same folder even if its path
  // is renamed meanwhile.
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return std::unexpected(os_error(fmt::format("cannot open {}", folder.string()), errno));

  // A fresh name beside info.yml, so the rename stays within one file system.
  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    std::uint64_t r = 0;
    // Without random bytes, the process id and attempt number form the name; the attempt number
    // makes each retry differ.
    if (::getrandom(&r, sizeof r, 0) != sizeof r)
      r = std::uint64_t(::getpid()) * 1000003u + std::uint64_t(attempt);
    temp = fmt::format(".info.yml.{:016x}.tmp", r);
    // O_EXCL makes an existing name fail with EEXIST instead of being opened and overwritten. Only
    // that error is retried, up to 17 tries in all.
    fd = ::openat(dir.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && (errno != EEXIST || attempt >= 16))
      return std::unexpected(os_error("cannot create a temporary description file", errno));
  }
  Fd file(fd);
  // Each failure after the file is created calls this, so no temporary file is left beside
  // info.yml.
  auto cleanup = [&] { ::unlinkat(dir.get(), temp.c_str(), 0); };

  if (auto w = write_all(file.get(), text); !w) {
    cleanup();
    return w;
  }
  // Synced before the rename, so that after a crash the name info.yml does not lead to unwritten
  // data. Closing explicitly lets an error reported by close stop the replacement.
  if (::fsync(file.get()) != 0 || file.close() != 0) {
    // Saved first, because unlinkat in cleanup may change errno.
    const int e = errno;
    cleanup();
    return std::unexpected(os_error("cannot write the description", e));
  }
  if (::renameat(dir.get(), temp.c_str(), dir.get(), "info.yml") != 0) {
    const int e = errno;
    cleanup();
    return std::unexpected(os_error("cannot replace info.yml", e));
  }
  // The rename itself reaches the disk with the folder.
  ::fsync(dir.get());
  return {};
}

}  // namespace quil
