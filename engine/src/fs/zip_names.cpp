/*
 * Walks a zip's central directory by hand to find names holding a NUL byte, and fetches decoded
 * names through libzip. The walk finds the end record, follows it to the ZIP64 one if needed, then
 * steps from header to header. A failed read or wrong signature gives an empty result, never a
 * partial one.
 */
#include "fs/zip_names.h"

#include <algorithm>
#include <cstring>

#include "engine/fs.h"

namespace engine::fs::detail {

namespace {

// Little-endian: the bytes 0x50 0x4b give 0x4b50.
std::uint16_t u16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }
std::uint32_t u32(const std::uint8_t* p) { return std::uint32_t(u16(p)) | std::uint32_t(u16(p + 2)) << 16; }
std::uint64_t u64(const std::uint8_t* p) { return std::uint64_t(u32(p)) | std::uint64_t(u32(p + 4)) << 32; }

}  // namespace

std::vector<bool> names_with_nul(const ReadAt& read, std::uint64_t size) {
  // The end record lies in the last 22 bytes plus a comment of at most 65,535.
  const std::size_t tail_len = std::size_t(std::min<std::uint64_t>(size, 22 + 65535));
  if (tail_len < 22) return {};
  std::vector<std::uint8_t> tail(tail_len);
  const std::uint64_t tail_at = size - tail_len;
  if (!read(tail_at, tail.data(), tail_len)) return {};
  // One past the last possible position, as the loop decrements first; a 22-byte archive starts at
  // 1 and tests only 0.
  std::size_t eocd = tail_len - 22 + 1;
  do {
    --eocd;
    if (u32(&tail[eocd]) == 0x06054b50) break;
  } while (eocd > 0);
  if (u32(&tail[eocd]) != 0x06054b50) return {};
  std::uint64_t count = u16(&tail[eocd + 10]);
  std::uint64_t offset = u32(&tail[eocd + 16]);
  // These filled fields mean the real values are in the ZIP64 record, whose 20-byte locator sits
  // directly before the end record.
  if (count == 0xffff || offset == 0xffffffff) {
    const std::uint64_t at = tail_at + eocd;
    std::uint8_t loc[20], rec[56];
    if (at < 20 || !read(at - 20, loc, 20) || u32(loc) != 0x07064b50) return {};
    if (!read(u64(loc + 8), rec, 56) || u32(rec) != 0x06064b50) return {};
    count = u64(rec + 32);
    offset = u64(rec + 48);
  }
  // Past the cap the archive is refused anyway; walking further would only cost time.
  count = std::min<std::uint64_t>(count, kMaxEntries + 1);
  std::vector<bool> out;
  out.reserve(std::size_t(count));
  std::string name;
  for (std::uint64_t i = 0; i < count; ++i) {
    std::uint8_t h[46];
    if (!read(offset, h, 46) || u32(h) != 0x02014b50) return {};
    const std::size_t n = u16(h + 28);
    name.resize(n);
    if (!read(offset + 46, name.data(), n)) return {};
    out.push_back(name.find('\0') != std::string::npos);
    offset += 46 + n + u16(h + 30) + u16(h + 32);
  }
  return out;
}

std::string entry_name(zip_t* zip, zip_uint64_t index) {
  const char* raw = zip_get_name(zip, index, ZIP_FL_ENC_GUESS);
  // A null name becomes an empty string, since building a std::string from null is undefined.
  return raw ? raw : "";
}

}  // namespace engine::fs::detail
