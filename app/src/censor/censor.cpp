/*
 * Checks text against a banned-word automaton and stores that automaton in a compressed cache
 * file. `check` folds ASCII case and asks the automaton for a match. `save_cache` serializes,
 * compresses, puts a header in front and hands the bytes to `replace_file`; `load_cache` takes the
 * same steps backwards through `decompress` and refuses a file at the first step that does not
 * fit. The header constants bind both sides, so a change of layout has to be made in both.
 */
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

#include <zstd.h>

#include "app/censor.h"
#include "log/log.h"
#include "l10n/local.h"
#include "platform/fd.h"
#include "platform/os_error.h"
#include "support/panic.h"
#include "support/utf8.h"

QUIL_L10N_MODULE(tarvo::censor, app_censor)

namespace tarvo::censor {

namespace {

constexpr std::string_view kTarget = "tarvo::censor";
constexpr char kMagic[4] = {'C', 'S', 'A', 'C'};
constexpr unsigned char kVersion = 1;
// Four magic bytes and one version byte; the zstd data starts at offset 5.
constexpr std::size_t kHeader = 5;
// Level 19 never asks for a window above 8 MiB; a frame that wants more than 16 MiB did
// not come from save_cache, and would make the decoder set that much aside.
constexpr int kMaxWindowLog = 24;

using ::platform::os_error;
using ::platform::UniqueFd;

// Streams the data into a string that is never sized above `kMaxDecompressed + 1`; the one extra
// byte is what lets an overrun show itself.
support::Result<std::string> decompress(std::string_view in) {
  const auto above = [] {
    return support::fail("decompressed size above limit", support::ErrorKind::TooLarge);
  };
  const unsigned long long declared = ZSTD_getFrameContentSize(in.data(), in.size());
  // Both sentinels sit at the very top of the unsigned range, so without these two tests a frame
  // that states no size would be refused as too large.
  if (declared != ZSTD_CONTENTSIZE_ERROR && declared != ZSTD_CONTENTSIZE_UNKNOWN &&
      declared > kMaxDecompressed)
    return above();

  std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> ctx(ZSTD_createDCtx(), &ZSTD_freeDCtx);
  if (!ctx) return support::fail("out of memory");
  ZSTD_DCtx_setParameter(ctx.get(), ZSTD_d_windowLogMax, kMaxWindowLog);

  // The declared size is only a hint (a frame may lie); the output grows as it really fills.
  std::string out;
  std::size_t capacity = std::max(ZSTD_DStreamOutSize(), 4 * in.size());
  // One byte more than declared: a frame declaring 100 starts with 101, so the buffer is not full
  // when the last byte lands and need not grow. It also keeps the size above zero, which doubling
  // could never leave.
  if (declared != ZSTD_CONTENTSIZE_ERROR && declared != ZSTD_CONTENTSIZE_UNKNOWN)
    capacity = std::min<std::size_t>(capacity, std::size_t(declared) + 1);
  out.resize(std::min(capacity, kMaxDecompressed + 1));
  ZSTD_inBuffer input{in.data(), in.size(), 0};
  std::size_t filled = 0;
  // Not zero, so the loop body runs at least once even for empty input.
  std::size_t last = 1;
  // Both conditions count: a return of 0 ends one frame but more input may follow it, and input
  // that is used up may still have output waiting in the decoder.
  while (input.pos < input.size || last != 0) {
    if (filled == out.size()) {
      if (out.size() > kMaxDecompressed) return above();
      out.resize(std::min(out.size() * 2, kMaxDecompressed + 1));
    }
    // Built anew on each pass, because the resize above may have moved the string's storage.
    ZSTD_outBuffer output{out.data() + filled, out.size() - filled, 0};
    const std::size_t before = input.pos;
    last = ZSTD_decompressStream(ctx.get(), &output, &input);
    if (ZSTD_isError(last)) return support::fail(ZSTD_getErrorName(last), support::ErrorKind::InvalidData);
    filled += output.pos;
    if (filled > kMaxDecompressed) return above();
    // Nothing read, nothing written and the frame still open: another call would do the same, so
    // the loop would never end.
    if (input.pos == input.size && before == input.pos && output.pos == 0 && last != 0)
      return support::fail("zstd stream is truncated", support::ErrorKind::InvalidData);
  }
  out.resize(filled);
  return out;
}

// A fresh file beside the target, written and synced, then renamed over it: a reader or a
// crash sees the old file or the new one, never a part of either.
support::Result<void> replace_file(const std::filesystem::path& path, std::string_view bytes) {
  // The temporary file has to share the target's folder, since a rename cannot cross file systems.
  // A bare file name has no parent and uses ".".
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    std::uint64_t r = 0;
    // Without random bytes the name comes from the process id and the attempt, so a retry still
    // gets a new one: process 7 on attempt 2 gives 7000023.
    if (::getrandom(&r, sizeof r, 0) != sizeof r)
      r = std::uint64_t(::getpid()) * 1000003u + std::uint64_t(attempt);
    temp = (folder / fmt::format(".{}.{:016x}.tmp", path.filename().string(), r)).string();
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // Only a name already taken is worth another try, and the 17th such clash gives up; other
    // errors return at once.
    if (fd < 0 && (errno != EEXIST || attempt >= 16)) return std::unexpected(os_error("", errno));
  }
  UniqueFd file(fd);
  // Every failure after the open goes through here, so no temporary file stays behind. The error
  // is built before the call, so `unlink` cannot disturb the `errno` it reports.
  const auto undo = [&](support::Error e) -> support::Result<void> {
    ::unlink(temp.c_str());
    return std::unexpected(std::move(e));
  };
  if (auto w = ::platform::write_all(file.get(), bytes); !w) return undo(std::move(w).error());
  // Must come before the rename, or a crash could leave the target's name on contents that never
  // reached the disk.
  if (::fsync(file.get()) != 0) return undo(os_error("", errno));
  // Closed by hand so that an error reported only at close still stops the rename.
  if (auto closed = file.close(); !closed) return undo(std::move(closed).error());
  if (::rename(temp.c_str(), path.c_str()) != 0) return undo(os_error("", errno));
  // The rename reaches the disk with the folder's own entry list.
  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Best effort: the new file is already in place, so a failure here does not turn the save into
  // an error.
  if (dir.get() >= 0) ::fsync(dir.get());
  return {};
}

}  // namespace

// Success means no match; a match comes back as an InvalidInput error with a localized message. An
// automaton of another match kind is a programming error and panics.
support::Result<void> check(std::string_view text, const Automaton& automaton) {
  if (automaton.kind() != MatchKind::LeftmostLongest)
    support::panic("censor::check needs a leftmost automaton");
  std::u32string lowered;
  lowered.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto scalar = support::decode_utf8_at(text, i);
    char32_t c = scalar ? scalar->value : U'\uFFFD';
    // An undecodable byte becomes one U+FFFD and advances by one, so the loop always moves on and
    // the letters on either side of it do not become neighbours.
    i += scalar ? scalar->length : 1;
    // Folds ASCII only: 'B' becomes 'b', while 'É' reaches the automaton unchanged.
    if (c >= U'A' && c <= U'Z') c += U'a' - U'A';
    lowered.push_back(c);
  }
  if (!automaton.is_match(lowered)) return {};
  return support::fail(module_l10n().format("contains-banned-words").str(), support::ErrorKind::InvalidInput);
}

support::Result<std::string> cache_path(const DataRoot& root) {
  const std::string dir = TRY(root.cache_dir());
  return dir + "/censor.bin";
}

support::Result<Automaton> load_cache(const std::filesystem::path& path) {
  auto read = ::platform::read_capped(path, kMaxCacheFile);
  if (!read) {
    if (read.error().is(support::ErrorKind::TooLarge))
      return support::fail("cache file is too large", support::ErrorKind::TooLarge);
    return std::unexpected(
        std::move(read).error().context(fmt::format("failed to read cache file {}", path.string())));
  }
  // A view into `read`, which has to stay alive and unmoved while `bytes` is used.
  const std::string_view bytes = *read;
  // At least one byte must follow the header; this also makes the reads of bytes 0 to 4 below stay
  // in range.
  if (bytes.size() < kHeader + 1)
    return support::fail("cache file is truncated", support::ErrorKind::InvalidData);
  if (std::memcmp(bytes.data(), kMagic, 4) != 0)
    return support::fail("cache magic mismatch", support::ErrorKind::InvalidData);
  const auto version = static_cast<unsigned char>(bytes[4]);
  if (version != kVersion)
    return support::failf(support::ErrorKind::InvalidData, "cache version mismatch (found {}, expected {})",
                          version, kVersion);
  const std::string content =
      TRY(support::with_context(decompress(bytes.substr(kHeader)), "failed to zstd-decompress cache"));
  auto [automaton, used] =
      TRY(support::with_context(Automaton::deserialize(content), "cache holds an invalid automaton"));
  // The automaton must account for the whole content; leftover bytes mean the data is not what
  // `save_cache` wrote.
  if (used != content.size())
    return support::fail("cache has trailing bytes after automaton", support::ErrorKind::InvalidData);
  QUIL_DEBUG(kTarget, "loaded censor automaton from cache ({} states)", automaton.state_count());
  // A structured binding is not moved implicitly on return, hence the explicit move.
  return std::move(automaton);
}

support::Result<void> save_cache(const std::filesystem::path& path, const Automaton& automaton) {
  const std::string raw = automaton.serialize();
  std::string buffer(kMagic, 4);
  buffer.push_back(char(kVersion));
  // Room for the worst case, so compression cannot run out of space; the unused tail is cut once
  // the real size is known.
  buffer.resize(kHeader + ZSTD_compressBound(raw.size()));
  const std::size_t packed =
      ZSTD_compress(buffer.data() + kHeader, buffer.size() - kHeader, raw.data(), raw.size(), 19);
  if (ZSTD_isError(packed))
    return std::unexpected(
        support::Error(ZSTD_getErrorName(packed)).context("failed to zstd-compress automaton"));
  buffer.resize(kHeader + packed);

  if (path.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec)
      return std::unexpected(
          os_error("", ec.value())
              .context(fmt::format("failed to create cache dir {}", path.parent_path().string())));
  }
  return support::with_context(replace_file(path, buffer),
                               [&] { return fmt::format("failed to write cache file {}", path.string()); });
}

asio::awaitable<void> startup_job() { co_return; }

}  // namespace tarvo::censor
