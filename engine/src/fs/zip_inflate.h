#pragma once
// Reading a zip entry in one piece: its raw bytes through libzip, inflated by libdeflate in
// one call over the whole buffer and checked against the directory's CRC-32. Several times
// faster than libzip's streaming inflate for the entries charts hold; entries too large
// for one buffer keep the streaming path.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include <zip.h>

struct libdeflate_decompressor;

namespace engine::fs::detail {

// Entries of at most this stated size are read in one piece.
inline constexpr std::uint64_t kWholeEntryLimit = 16ull << 20;

enum class EntryPath { Auto, Whole, Streamed };

// While alive, every entry that either path can read takes `path`; tests and benchmarks
// compare the two on the same entries. One at a time.
class ForceEntryPath {
 public:
  explicit ForceEntryPath(EntryPath path);
  ~ForceEntryPath();
  ForceEntryPath(const ForceEntryPath&) = delete;
  ForceEntryPath& operator=(const ForceEntryPath&) = delete;
};

// Opens entry `index` with `flags` (as zip_fopen_index takes them) and reads it into `out`
// until `out` is full or the entry ends: the count read, or libzip's words for why opening
// or reading failed. Reading a whole entry to its end checks its CRC.
std::expected<std::size_t, std::string> read_entry_into(zip_t* zip, zip_uint64_t index, zip_flags_t flags,
                                                        std::span<std::uint8_t> out);

// Whether the entry is read in one piece: stored or deflated, not encrypted, with its size,
// compressed size and CRC known, and small enough (unless a path is forced).
bool reads_whole(const zip_stat_t& st);

struct WholeEntryError {
  bool size_mismatch = false;  // the data does not come to the stated size
  std::string cause;           // otherwise: why the entry is damaged, in libzip's words
};

// One decompressor per reader, reused from entry to entry.
class Inflater {
 public:
  Inflater() = default;
  ~Inflater();
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // The entry's bytes; the caller checked reads_whole(st). `compressed` is the most raw
  // data the archive can hold for it.
  std::expected<std::vector<std::uint8_t>, WholeEntryError> read(zip_t* zip, zip_uint64_t index,
                                                                 const zip_stat_t& st,
                                                                 std::uint64_t compressed);

 private:
  libdeflate_decompressor* decompressor_ = nullptr;
};

}  // namespace engine::fs::detail
