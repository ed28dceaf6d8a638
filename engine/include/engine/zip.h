#pragma once
// The one zip writer: chart uploads and exports, the library's export archive, the pack
// export and the log exports all write through it.
//
//   auto zip = ZipWriter::to_file(fd);              // or ZipWriter::to_memory()
//   TRY(zip.add_file("info.yml", options, ZipWriter::bytes_source(text)));
//   TRY(zip.add_dir("sub", options));
//   TRY(zip.finish());                               // everything is written here
//
// Entries are written in the order they were added, each with its own method, attributes
// and DOS time. A source is opened and read only when the writer reaches its entry, so a
// folder of any size is packed with one entry's buffer in memory at a time. The file output
// goes through an 8 KiB buffer, flushed at the end; its errors are the finish's.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "support/error.h"

namespace engine::ext {

// The MS-DOS date and time fields of an entry.
struct DosTime {
  std::uint16_t time = 0;
  std::uint16_t date = (1 << 5) | 1;  // 1980-01-01 00:00:00

  bool operator==(const DosTime&) const = default;
};
// The DOS form of a broken-down local time; years the format cannot hold (before 1980 or
// after 2107) give 1980-01-01 00:00:00.
DosTime dos_time(const std::tm& local);
// The DOS form of `t` in local time.
DosTime dos_time_of(std::time_t t);

enum class ZipMethod : std::uint8_t { Stored, Deflate };

struct ZipEntryOptions {
  // Deflate is tried on a sample of the entry first (see ZipSource::sample): an entry whose
  // sample shrinks by less than 3 % (encoded music, pictures, archives) is stored instead,
  // which costs the archive next to nothing and saves deflating it whole.
  ZipMethod method = ZipMethod::Deflate;
  // Deflate's level 1 to 9; 0 is the default level.
  std::uint32_t level = 0;
  // The Unix permission bits; the file or folder type bits are added by the writer. The
  // host is always Unix.
  std::uint32_t unix_mode = 0644;
  DosTime time;
};

// Where an entry's bytes come from. When the writer reaches the entry it asks `size`, then
// calls `open` and `read` until that gives 0; the source is dropped with the writer.
class ZipSource {
 public:
  virtual ~ZipSource() = default;
  virtual support::Result<void> open() = 0;
  // The size as far as it is known without reading (a file's is its stat size); none
  // writes the entry in the zip64 form.
  virtual std::optional<std::uint64_t> size() const = 0;
  // Up to `buffer.size()` bytes; 0 at the end.
  virtual support::Result<std::size_t> read(std::span<char> buffer) = 0;
  // At most `limit` bytes taken from across the content, when they can be had before the
  // entry is written without disturbing `open` and `read`; the writer deflates them to
  // choose the method. None (the default) keeps the method asked for.
  virtual std::optional<std::string> sample(std::size_t /*limit*/) const { return std::nullopt; }
};

class ZipWriter {
 public:
  // The archive into memory; `take_bytes` hands it over after `finish`.
  static support::Result<ZipWriter> to_memory();
  // The archive into `fd` (left open, the caller's) from its current offset, through an
  // 8 KiB buffer. The file must be seekable.
  static support::Result<ZipWriter> to_file(int fd);

  ZipWriter(ZipWriter&&) noexcept;
  ZipWriter& operator=(ZipWriter&&) noexcept;
  // An unfinished archive is dropped; a file output keeps what was written.
  ~ZipWriter();

  // Bytes owned by the source.
  static std::unique_ptr<ZipSource> bytes_source(std::string bytes);
  // The file at `path`, read in 8 KiB pieces.
  static std::unique_ptr<ZipSource> file_source(std::filesystem::path path);

  support::Result<void> add_file(const std::string& name, const ZipEntryOptions& options,
                                 std::unique_ptr<ZipSource> source);
  // A folder entry; "/" is appended to the name unless it ends in "/" already.
  support::Result<void> add_dir(const std::string& name, const ZipEntryOptions& options);

  // Writes every entry and the central directory, and flushes the output. The first
  // error of a source or of the output is the result; the output is then incomplete.
  support::Result<void> finish();

  // The finished archive of a memory writer.
  std::vector<std::uint8_t> take_bytes();

  struct Impl;

 private:
  explicit ZipWriter(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Adds the tree below `folder` to `writer`: depth first, a folder before its contents, in
// the order the file system lists them, links not followed. One folder entry per
// sub-folder (the folder itself gets none) and one entry per file, named by the path below
// `folder` with "/" between the parts; deflated at the default level, mode 0755, dated by
// the modification time in local time (the current time when there is none). Anything
// that is neither file nor folder is skipped. Does not finish the writer.
support::Result<void> zip_dir(const std::filesystem::path& folder, ZipWriter& writer);

// zip_dir into a new memory writer, finished.
support::Result<std::vector<std::uint8_t>> zip_dir_to_memory(const std::filesystem::path& folder);
// zip_dir into `fd` through the 8 KiB buffer, finished and flushed; `fd` stays open.
support::Result<void> zip_dir_to_file(const std::filesystem::path& folder, int fd);

}  // namespace engine::ext
