#include "engine/zip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <libdeflate.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>

#include <fmt/format.h>

#include "log/log.h"
#include "platform/fd.h"
#include "platform/os_error.h"
#include "support/panic.h"
#include "support/utf8_text.h"

namespace engine::ext {

namespace {

constexpr std::string_view kTarget = "quil::ext";
constexpr std::size_t kBufferBytes = 8192;
// The sample that decides between deflating and storing: this many pieces of this size,
// spread evenly over the entry (the whole entry when it is smaller).
constexpr std::size_t kSamplePieces = 16;
constexpr std::size_t kSamplePieceBytes = 4 << 10;

using support::Error;
using support::ErrorKind;
using support::Result;

// A name or path as the writer's errors show it: the bytes escaped and cut, since they come
// from the files being packed and may hold anything (terminal escapes, bytes that are no
// UTF-8, a name of any length).
std::string shown_name(std::string_view name) { return support::escaped_excerpt(name); }
std::string shown_path(const std::filesystem::path& path) {
  return support::escaped_excerpt(path.native(), 256);
}

// The format keeps a name's length in 16 bits, and libzip takes names as C strings.
constexpr std::size_t kNameLimit = 65535;

Result<void> check_name(std::string_view stored, std::string_view name) {
  if (stored.find('\0') != std::string_view::npos)
    return support::failf(ErrorKind::InvalidInput, "cannot add {}: the name holds a NUL byte",
                          shown_name(name));
  if (stored.size() > kNameLimit)
    return support::failf(ErrorKind::InvalidInput,
                          "cannot add {}: the name is {} bytes long, over the {} a zip entry can hold",
                          shown_name(name), stored.size(), kNameLimit);
  return {};
}

// Where the `index`-th of `kSamplePieces` pieces of `piece` bytes starts in `size` bytes:
// each in the middle of its share of the entry, so that a format's headers at the start
// (compressible, unlike the data after them) do not speak for the whole.
std::uint64_t sample_offset(std::uint64_t size, std::size_t piece, std::size_t index) {
  const std::uint64_t share = size / kSamplePieces;
  return index * share + (share - piece) / 2;
}

// The seekable sink libzip writes the archive to.
class Output {
 public:
  virtual ~Output() = default;
  virtual Result<void> write(std::span<const char> bytes) = 0;
  virtual Result<void> seek(std::uint64_t offset) = 0;
  virtual std::uint64_t tell() const = 0;
  // The highest offset written so far.
  virtual std::uint64_t length() const = 0;
  virtual Result<void> flush() = 0;
};

class MemoryOutput final : public Output {
 public:
  Result<void> write(std::span<const char> bytes) override {
    if (pos_ + bytes.size() > bytes_.size()) bytes_.resize(pos_ + bytes.size());
    std::memcpy(bytes_.data() + pos_, bytes.data(), bytes.size());
    pos_ += bytes.size();
    return {};
  }
  Result<void> seek(std::uint64_t offset) override {
    if (offset > bytes_.size()) bytes_.resize(offset);
    pos_ = offset;
    return {};
  }
  std::uint64_t tell() const override { return pos_; }
  std::uint64_t length() const override { return bytes_.size(); }
  Result<void> flush() override { return {}; }
  // Room for `total` bytes, asked before the archive is written, so that growing to its
  // size copies nothing and leaves no doubled capacity behind. A bound too large to get
  // (a source that overstates its size) leaves the archive to grow as it is written.
  void reserve(std::uint64_t total) {
    if (total <= bytes_.capacity() || total > bytes_.max_size()) return;
    try {
      bytes_.reserve(static_cast<std::size_t>(total));
    } catch (const std::bad_alloc&) {
      QUIL_DEBUG(kTarget, "cannot reserve {} bytes for a memory archive", total);
    }
  }
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

// A window of 8 KiB over the file: writes and seeks inside the window stay in memory (the
// writer patches each local header after its data), anything else writes the window out
// first. Offsets are relative to where the file stood when the writer was made.
class BufferedFileOutput final : public Output {
 public:
  BufferedFileOutput(int fd, std::uint64_t base) : fd_(fd), base_(base) { window_.reserve(kBufferBytes); }

  Result<void> write(std::span<const char> bytes) override {
    while (!bytes.empty()) {
      std::size_t at = pos_ - start_;
      if (at >= kBufferBytes) {
        TRY(flush());
        at = 0;
      }
      const std::size_t n = std::min(bytes.size(), kBufferBytes - at);
      if (at + n > window_.size()) window_.resize(at + n);
      std::memcpy(window_.data() + at, bytes.data(), n);
      pos_ += n;
      length_ = std::max(length_, pos_);
      bytes = bytes.subspan(n);
    }
    return {};
  }
  Result<void> seek(std::uint64_t offset) override {
    if (offset >= start_ && offset <= start_ + window_.size()) {
      pos_ = offset;
      return {};
    }
    TRY(flush());
    start_ = offset;
    pos_ = offset;
    return {};
  }
  std::uint64_t tell() const override { return pos_; }
  std::uint64_t length() const override { return length_; }
  // Writes the window out and starts a new one at the current position.
  Result<void> flush() override {
    std::size_t done = 0;
    while (done < window_.size()) {
      const ssize_t n = ::pwrite(fd_, window_.data() + done, window_.size() - done,
                                 static_cast<off_t>(base_ + start_ + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(::platform::os_error("cannot write archive", errno));
      }
      if (n == 0) return support::fail("cannot write archive: no progress", ErrorKind::Io);
      done += static_cast<std::size_t>(n);
    }
    window_.clear();
    start_ = pos_;
    return {};
  }
  // Leaves the descriptor's offset after the archive, as a plain write would.
  Result<void> settle() {
    if (::lseek(fd_, static_cast<off_t>(base_ + length_), SEEK_SET) < 0)
      return std::unexpected(::platform::os_error("cannot seek archive", errno));
    return {};
  }

 private:
  int fd_;
  std::uint64_t base_;
  std::uint64_t start_ = 0;  // offset of window_[0]
  std::uint64_t pos_ = 0;
  std::uint64_t length_ = 0;
  std::vector<char> window_;
};

class BytesSource final : public ZipSource {
 public:
  explicit BytesSource(std::string bytes) : bytes_(std::move(bytes)) {}
  Result<void> open() override {
    at_ = 0;
    return {};
  }
  std::optional<std::uint64_t> size() const override { return bytes_.size(); }
  Result<std::size_t> read(std::span<char> buffer) override {
    const std::size_t n = std::min(buffer.size(), bytes_.size() - at_);
    std::memcpy(buffer.data(), bytes_.data() + at_, n);
    at_ += n;
    return n;
  }
  std::optional<std::string> sample(std::size_t limit) const override {
    if (bytes_.size() <= limit) return bytes_;
    const std::size_t piece = limit / kSamplePieces;
    std::string out;
    out.reserve(piece * kSamplePieces);
    for (std::size_t i = 0; i < kSamplePieces; ++i)
      out.append(bytes_, static_cast<std::size_t>(sample_offset(bytes_.size(), piece, i)), piece);
    return out;
  }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

class FileSource final : public ZipSource {
 public:
  explicit FileSource(std::filesystem::path path) : path_(std::move(path)) {}
  Result<void> open() override {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return std::unexpected(::platform::os_error("cannot open " + shown_path(path_), errno));
    file_ = ::platform::UniqueFd(fd);
    return {};
  }
  std::optional<std::uint64_t> size() const override {
    struct stat st{};
    if (::stat(path_.c_str(), &st) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
  }
  Result<std::size_t> read(std::span<char> buffer) override {
    const std::size_t want = std::min(buffer.size(), kBufferBytes);
    for (;;) {
      const ssize_t n = ::read(file_.get(), buffer.data(), want);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR)
        return std::unexpected(::platform::os_error("cannot read " + shown_path(path_), errno));
    }
  }
  // Read through a descriptor of its own; any failure leaves the choice to the method asked
  // for, and the entry's own open and read report it.
  std::optional<std::string> sample(std::size_t limit) const override {
    ::platform::UniqueFd fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    struct stat st{};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    const bool whole = size <= limit;
    const std::size_t piece = whole ? static_cast<std::size_t>(size) : limit / kSamplePieces;
    std::string out(whole ? piece : piece * kSamplePieces, '\0');
    for (std::size_t i = 0; i * piece < out.size(); ++i) {
      const std::uint64_t from = whole ? 0 : sample_offset(size, piece, i);
      std::size_t done = 0;
      while (done < piece) {
        const ssize_t n =
            ::pread(fd.get(), out.data() + i * piece + done, piece - done, static_cast<off_t>(from + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        done += static_cast<std::size_t>(n);
      }
    }
    return out;
  }

 private:
  std::filesystem::path path_;
  ::platform::UniqueFd file_;
};

// What the callbacks of one writer share: the output and the first error of ours, which
// libzip only sees as a code.
struct Shared {
  std::unique_ptr<Output> output;
  std::optional<Error> first_error;
  zip_error_t error;

  zip_int64_t failed(Error e, int code) {
    if (!first_error) first_error = std::move(e);
    zip_error_set(&error, code, 0);
    return -1;
  }
};

zip_int64_t output_callback(void* user, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto* shared = static_cast<Shared*>(user);
  try {
    switch (cmd) {
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
            ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_BEGIN_WRITE,
            ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE,
            ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
      case ZIP_SOURCE_STAT:
        // There is no archive to read yet: libzip starts a new one.
        zip_error_set(&shared->error, ZIP_ER_READ, ENOENT);
        return -1;
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&shared->error, data, len);
      case ZIP_SOURCE_BEGIN_WRITE:
      case ZIP_SOURCE_ROLLBACK_WRITE:
      case ZIP_SOURCE_REMOVE:
      case ZIP_SOURCE_FREE:
      case ZIP_SOURCE_CLOSE:
        return 0;
      case ZIP_SOURCE_WRITE: {
        auto written = shared->output->write({static_cast<const char*>(data), static_cast<std::size_t>(len)});
        if (!written) return shared->failed(std::move(written).error(), ZIP_ER_WRITE);
        return static_cast<zip_int64_t>(len);
      }
      case ZIP_SOURCE_SEEK_WRITE: {
        const zip_int64_t at = zip_source_seek_compute_offset(
            shared->output->tell(), shared->output->length(), data, len, &shared->error);
        if (at < 0) return -1;
        auto moved = shared->output->seek(static_cast<std::uint64_t>(at));
        if (!moved) return shared->failed(std::move(moved).error(), ZIP_ER_SEEK);
        return 0;
      }
      case ZIP_SOURCE_TELL_WRITE:
        return static_cast<zip_int64_t>(shared->output->tell());
      case ZIP_SOURCE_COMMIT_WRITE: {
        auto flushed = shared->output->flush();
        if (!flushed) return shared->failed(std::move(flushed).error(), ZIP_ER_WRITE);
        return 0;
      }
      default:
        zip_error_set(&shared->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  } catch (const std::exception& e) {
    return shared->failed(Error(e.what()), ZIP_ER_INTERNAL);
  }
}

// One entry's source as libzip sees it; freed by libzip.
struct EntrySource {
  Shared* shared;
  std::unique_ptr<ZipSource> source;
  zip_error_t error;
};

zip_int64_t entry_callback(void* user, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto* entry = static_cast<EntrySource*>(user);
  auto failed = [&](Error e) {
    if (!entry->shared->first_error) entry->shared->first_error = std::move(e);
    zip_error_set(&entry->error, ZIP_ER_READ, 0);
    return zip_int64_t{-1};
  };
  try {
    switch (cmd) {
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              ZIP_SOURCE_SUPPORTS, -1);
      case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        if (auto size = entry->source->size()) {
          st->size = *size;
          st->valid |= ZIP_STAT_SIZE;
        }
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_OPEN: {
        auto opened = entry->source->open();
        if (!opened) return failed(std::move(opened).error());
        return 0;
      }
      case ZIP_SOURCE_READ: {
        auto n = entry->source->read({static_cast<char*>(data), static_cast<std::size_t>(len)});
        if (!n) return failed(std::move(n).error());
        return static_cast<zip_int64_t>(*n);
      }
      case ZIP_SOURCE_CLOSE:
        return 0;
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&entry->error, data, len);
      case ZIP_SOURCE_FREE:
        zip_error_fini(&entry->error);
        delete entry;
        return 0;
      default:
        zip_error_set(&entry->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  } catch (const std::exception& e) {
    return failed(Error(e.what()));
  }
}

// Whether deflating `source` is worth it, judged on its sample at deflate's fastest level:
// true unless the sample shrinks by less than 3 %. A source without a sample, or a
// compressor that cannot be had, keeps deflate.
bool deflate_pays(const ZipSource& source) {
  const auto sample = source.sample(kSamplePieces * kSamplePieceBytes);
  if (!sample || sample->empty()) return true;
  struct Free {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
  };
  thread_local std::unique_ptr<libdeflate_compressor, Free> compressor(libdeflate_alloc_compressor(1));
  if (!compressor) return true;
  // Output past 97 % of the input is not wanted: a buffer that size says so by not fitting.
  const std::size_t wanted = sample->size() - (sample->size() * 3 + 99) / 100;
  std::string out(wanted, '\0');
  return libdeflate_deflate_compress(compressor.get(), sample->data(), sample->size(), out.data(),
                                     out.size()) != 0;
}

// The end record of an archive without entries, which libzip does not write.
constexpr std::array<char, 22> kEmptyArchive{'P', 'K', 5, 6};

// An upper bound on what an entry adds to the archive: its local and central headers with
// room for their extra fields (zip64 among them), and its data, deflated at worst into
// zlib's general bound.
std::uint64_t entry_bound(const std::string& name, std::uint64_t size, ZipMethod method) {
  constexpr std::uint64_t kHeaders = 30 + 46 + 16 + 2 * 64;
  std::uint64_t data = size;
  if (method == ZipMethod::Deflate) data += (size + 7) / 8 + (size + 63) / 64 + 5;
  return kHeaders + 2 * name.size() + data;
}
// The end of central directory record, with the zip64 end record and locator.
constexpr std::uint64_t kEndBound = 22 + 56 + 20;

}  // namespace

DosTime dos_time(const std::tm& local) {
  const int year = local.tm_year + 1900;
  if (year < 1980 || year > 2107) return DosTime{};
  DosTime out;
  out.date = static_cast<std::uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  out.time = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  return out;
}

DosTime dos_time_of(std::time_t t) {
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return DosTime{};
  return dos_time(local);
}

struct ZipWriter::Impl {
  Shared shared;
  zip_t* archive = nullptr;
  zip_source_t* source = nullptr;
  std::size_t entries = 0;
  bool finished = false;
  MemoryOutput* memory = nullptr;
  BufferedFileOutput* file = nullptr;
  // The memory output's bound on the whole archive; none once a source's size is unknown.
  std::optional<std::uint64_t> bound = kEndBound;

  Impl() { zip_error_init(&shared.error); }
  ~Impl() {
    if (archive)
      zip_discard(archive);
    else if (source)
      zip_source_free(source);
    zip_error_fini(&shared.error);
  }

  Error zip_failure(std::string_view what) {
    if (shared.first_error) {
      Error e = std::move(*shared.first_error);
      shared.first_error.reset();
      return e;
    }
    return Error(fmt::format("{}: {}", what, archive ? zip_strerror(archive) : "zip error"), ErrorKind::Io);
  }

  static Result<std::unique_ptr<Impl>> start(std::unique_ptr<Output> output) {
    auto impl = std::make_unique<Impl>();
    impl->shared.output = std::move(output);
    zip_error_t err;
    zip_error_init(&err);
    impl->source = zip_source_function_create(output_callback, &impl->shared, &err);
    if (impl->source == nullptr) {
      Error e(fmt::format("cannot start archive: {}", zip_error_strerror(&err)), ErrorKind::Io);
      zip_error_fini(&err);
      return std::unexpected(std::move(e));
    }
    impl->archive = zip_open_from_source(impl->source, ZIP_CREATE, &err);
    if (impl->archive == nullptr) {
      Error e(fmt::format("cannot start archive: {}", zip_error_strerror(&err)), ErrorKind::Io);
      zip_error_fini(&err);
      return std::unexpected(std::move(e));
    }
    zip_error_fini(&err);
    return impl;
  }

  Result<void> set_attributes(zip_uint64_t index, const ZipEntryOptions& options, std::uint32_t type,
                              const std::string& name) {
    if (zip_file_set_dostime(archive, index, options.time.time, options.time.date, 0) < 0 ||
        zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX,
                                         (type | (options.unix_mode & 07777)) << 16) < 0)
      return std::unexpected(zip_failure("cannot add " + shown_name(name)));
    return {};
  }
};

ZipWriter::ZipWriter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ZipWriter::ZipWriter(ZipWriter&&) noexcept = default;
ZipWriter& ZipWriter::operator=(ZipWriter&&) noexcept = default;
ZipWriter::~ZipWriter() = default;

Result<ZipWriter> ZipWriter::to_memory() {
  auto output = std::make_unique<MemoryOutput>();
  MemoryOutput* memory = output.get();
  auto impl = TRY(Impl::start(std::move(output)));
  impl->memory = memory;
  return ZipWriter(std::move(impl));
}

Result<ZipWriter> ZipWriter::to_file(int fd) {
  const off_t base = ::lseek(fd, 0, SEEK_CUR);
  if (base < 0) return std::unexpected(::platform::os_error("cannot seek archive", errno));
  auto output = std::make_unique<BufferedFileOutput>(fd, static_cast<std::uint64_t>(base));
  BufferedFileOutput* file = output.get();
  auto impl = TRY(Impl::start(std::move(output)));
  impl->file = file;
  return ZipWriter(std::move(impl));
}

std::unique_ptr<ZipSource> ZipWriter::bytes_source(std::string bytes) {
  return std::make_unique<BytesSource>(std::move(bytes));
}

std::unique_ptr<ZipSource> ZipWriter::file_source(std::filesystem::path path) {
  return std::make_unique<FileSource>(std::move(path));
}

Result<void> ZipWriter::add_file(const std::string& name, const ZipEntryOptions& options,
                                 std::unique_ptr<ZipSource> source) {
  support::check(!impl_->finished, "ZipWriter::add_file after finish");
  TRY(check_name(name, name));
  const ZipMethod chosen =
      options.method == ZipMethod::Deflate && !deflate_pays(*source) ? ZipMethod::Stored : options.method;
  if (impl_->memory && impl_->bound) {
    const auto size = source->size();
    impl_->bound = size ? std::optional(*impl_->bound + entry_bound(name, *size, chosen)) : std::nullopt;
  }
  auto* entry = new EntrySource{&impl_->shared, std::move(source), {}};
  zip_error_init(&entry->error);
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_function_create(entry_callback, entry, &err);
  zip_error_fini(&err);
  if (src == nullptr) {
    zip_error_fini(&entry->error);
    delete entry;
    return support::failf("cannot add {}", shown_name(name));
  }
  const zip_int64_t index = zip_file_add(impl_->archive, name.c_str(), src, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(src);
    return std::unexpected(impl_->zip_failure("cannot add " + shown_name(name)));
  }
  const auto i = static_cast<zip_uint64_t>(index);
  const zip_int32_t method = chosen == ZipMethod::Stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
  if (zip_set_file_compression(impl_->archive, i, method, chosen == ZipMethod::Stored ? 0 : options.level) <
      0)
    return std::unexpected(impl_->zip_failure("cannot add " + shown_name(name)));
  TRY(impl_->set_attributes(i, options, S_IFREG, name));
  ++impl_->entries;
  return {};
}

Result<void> ZipWriter::add_dir(const std::string& name, const ZipEntryOptions& options) {
  support::check(!impl_->finished, "ZipWriter::add_dir after finish");
  const std::string stored = name.ends_with('/') ? name : name + "/";
  TRY(check_name(stored, name));
  const zip_int64_t index = zip_dir_add(impl_->archive, name.c_str(), ZIP_FL_ENC_UTF_8);
  if (index < 0) return std::unexpected(impl_->zip_failure("cannot add " + shown_name(name)));
  TRY(impl_->set_attributes(static_cast<zip_uint64_t>(index), options, S_IFDIR, name));
  if (impl_->memory && impl_->bound) *impl_->bound += entry_bound(stored, 0, ZipMethod::Stored);
  ++impl_->entries;
  return {};
}

Result<void> ZipWriter::finish() {
  support::check(!impl_->finished, "ZipWriter::finish twice");
  impl_->finished = true;
  Output& output = *impl_->shared.output;
  if (impl_->entries == 0) {
    zip_discard(impl_->archive);
    impl_->archive = nullptr;
    impl_->source = nullptr;
    TRY(output.write(kEmptyArchive));
    TRY(output.flush());
  } else {
    // libzip writes the whole archive here.
    if (impl_->memory && impl_->bound) impl_->memory->reserve(*impl_->bound);
    if (zip_close(impl_->archive) < 0) return std::unexpected(impl_->zip_failure("cannot write archive"));
    impl_->archive = nullptr;
    impl_->source = nullptr;
  }
  if (impl_->shared.first_error) return std::unexpected(impl_->zip_failure("cannot write archive"));
  if (impl_->file) TRY(impl_->file->settle());
  return {};
}

std::vector<std::uint8_t> ZipWriter::take_bytes() {
  support::check(impl_->memory != nullptr, "ZipWriter::take_bytes of a file writer");
  return impl_->memory->take();
}

Result<void> zip_dir(const std::filesystem::path& folder, ZipWriter& writer) {
  std::error_code ec;
  std::filesystem::recursive_directory_iterator it(folder, std::filesystem::directory_options::none, ec);
  if (ec) return std::unexpected(::platform::os_error("cannot list " + shown_path(folder), ec.value()));
  const std::filesystem::recursive_directory_iterator end;
  for (; it != end; it.increment(ec)) {
    if (ec) return std::unexpected(::platform::os_error("cannot list " + shown_path(folder), ec.value()));
    const std::filesystem::path& path = it->path();
    std::string name;
    for (const auto& part : path.lexically_relative(folder)) {
      if (!name.empty()) name += '/';
      name += part.string();
    }
    struct stat st{};
    const bool known = ::lstat(path.c_str(), &st) == 0;
    ZipEntryOptions options;
    options.unix_mode = 0755;
    options.time = dos_time_of(known ? st.st_mtime : std::time(nullptr));
    std::error_code kind_ec;
    const auto status = it->symlink_status(kind_ec);
    if (status.type() == std::filesystem::file_type::regular) {
      TRY(writer.add_file(name, options, ZipWriter::file_source(path)));
    } else if (status.type() == std::filesystem::file_type::directory) {
      TRY(writer.add_dir(name, options));
    } else {
      QUIL_DEBUG(kTarget, "zip_dir skips {}: neither file nor folder", shown_path(path));
    }
  }
  return {};
}

Result<std::vector<std::uint8_t>> zip_dir_to_memory(const std::filesystem::path& folder) {
  ZipWriter writer = TRY(ZipWriter::to_memory());
  TRY(zip_dir(folder, writer));
  TRY(writer.finish());
  return writer.take_bytes();
}

Result<void> zip_dir_to_file(const std::filesystem::path& folder, int fd) {
  ZipWriter writer = TRY(ZipWriter::to_file(fd));
  TRY(zip_dir(folder, writer));
  return writer.finish();
}

}  // namespace engine::ext
