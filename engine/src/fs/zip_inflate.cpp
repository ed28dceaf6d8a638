/*
 * Chooses between whole-buffer and streamed reading of a zip entry and carries out the
 * whole-buffer one. A caller first asks reads_whole about the entry's stat, and Inflater::read
 * then relies on the fields that check found present. Raw bytes come through read_entry_into, are
 * inflated or moved out, and must match the stated sizes before the CRC-32 is compared. The forced
 * path is process-wide state that overrides only the size limit.
 */
#include "fs/zip_inflate.h"

#include <libdeflate.h>

#include <atomic>

namespace engine::fs::detail {

namespace {

std::atomic<EntryPath> g_forced{EntryPath::Auto};

std::string libzip_text(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  // The text belongs to `error`, so it is copied before zip_error_fini releases it.
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

}  // namespace

ForceEntryPath::ForceEntryPath(EntryPath path) { g_forced.store(path); }
// Puts back Auto, not the earlier value, so a nested object would end the outer one's override.
ForceEntryPath::~ForceEntryPath() { g_forced.store(EntryPath::Auto); }

bool reads_whole(const zip_stat_t& st) {
  constexpr zip_uint64_t kNeeded = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD;
  if ((st.valid & kNeeded) != kNeeded) return false;
  if (st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE) return false;
  if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) return false;
  // Looked at only after the checks above, so forcing Whole cannot let through a compression
  // method that read does not handle.
  switch (g_forced.load(std::memory_order_relaxed)) {
    case EntryPath::Whole:
      return true;
    case EntryPath::Streamed:
      return false;
    case EntryPath::Auto:
      break;
  }
  return st.size <= kWholeEntryLimit;
}

std::expected<std::size_t, std::string> read_entry_into(zip_t* zip, zip_uint64_t index, zip_flags_t flags,
                                                        std::span<std::uint8_t> out) {
  zip_file_t* f = zip_fopen_index(zip, index, flags);
  if (f == nullptr) return std::unexpected(std::string(zip_strerror(zip)));
  std::size_t len = 0;
  std::string err;
  while (len < out.size()) {
    const zip_int64_t n = zip_fread(f, out.data() + len, out.size() - len);
    if (n < 0) {
      // Copied before zip_fclose, which frees the handle that owns the text.
      err = zip_file_strerror(f);
      break;
    }
    if (n == 0) break;
    len += std::size_t(n);
  }
  zip_fclose(f);
  if (!err.empty()) return std::unexpected(std::move(err));
  return len;
}

Inflater::~Inflater() {
  if (decompressor_) libdeflate_free_decompressor(decompressor_);
}

std::expected<std::vector<std::uint8_t>, WholeEntryError> Inflater::read(zip_t* zip, zip_uint64_t index,
                                                                         const zip_stat_t& st,
                                                                         std::uint64_t compressed) {
  auto damaged = [](std::string cause) { return std::unexpected(WholeEntryError{false, std::move(cause)}); };
  // The raw data, and one byte more so that data running past its stated length shows.
  std::vector<std::uint8_t> raw(std::size_t(std::min<std::uint64_t>(st.comp_size, compressed)) + 1);
  auto got = read_entry_into(zip, index, ZIP_FL_COMPRESSED, raw);
  if (!got) return damaged(std::move(got.error()));
  const std::size_t len = *got;
  // With a comp_size of 100 the buffer holds 101 bytes, so a count of 99 and one of 101 both show
  // as a mismatch.
  if (len != st.comp_size) return std::unexpected(WholeEntryError{true, {}});
  raw.resize(len);

  std::vector<std::uint8_t> out;
  if (st.comp_method == ZIP_CM_STORE) {
    if (len != st.size) return std::unexpected(WholeEntryError{true, {}});
    out = std::move(raw);
  } else {
    // Allocated at the first deflated entry and kept for later ones; stored entries never need it.
    if (!decompressor_) decompressor_ = libdeflate_alloc_decompressor();
    if (!decompressor_) return damaged(libzip_text(ZIP_ER_MEMORY));
    out.resize(std::size_t(st.size));
    std::size_t produced = 0;
    // Asking for `produced` makes short output a success with a smaller count. For a stated size
    // of 1000, a stream of 990 bytes fails the comparison below, and one of 1010 gives
    // INSUFFICIENT_SPACE.
    const libdeflate_result r = libdeflate_deflate_decompress(decompressor_, raw.data(), raw.size(),
                                                              out.data(), out.size(), &produced);
    if (r == LIBDEFLATE_INSUFFICIENT_SPACE || (r == LIBDEFLATE_SUCCESS && produced != st.size))
      return std::unexpected(WholeEntryError{true, {}});
    if (r != LIBDEFLATE_SUCCESS) return damaged(libzip_text(ZIP_ER_COMPRESSED_DATA));
  }
  if (libdeflate_crc32(0, out.data(), out.size()) != st.crc) return damaged(libzip_text(ZIP_ER_CRC));
  return out;
}

}  // namespace engine::fs::detail
