#pragma once
// Zip archives written byte by byte for tests, fuzz seeds and benchmarks: names of any
// bytes (NUL included), stored or deflated data, chosen external attributes and host,
// checksums and sizes as given so that they can lie, the encryption flag, unknown
// methods and as many entries as asked for. Everything a hostile archive can hold that a
// well-behaved zip library refuses to write.
//
// Header only; users link zlib.

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::testing {

struct ZipEntry {
  std::string name = {};  // stored as these bytes
  std::string data = {};  // the content before compression
  // 0 stored, 8 deflate; any other method number stores `data` unchanged under that number.
  std::uint16_t method = 8;
  std::uint8_t host = 3;  // "version made by" system: 0 MS-DOS, 3 Unix
  std::uint32_t external_attributes = 0;
  bool encrypted = false;  // general purpose bit 0 (the data is not encrypted)
  bool utf8 = false;       // general purpose bit 11
  // Header fields written in place of the true values.
  std::optional<std::uint32_t> crc = std::nullopt;
  std::optional<std::uint32_t> compressed_size = std::nullopt;
  std::optional<std::uint32_t> uncompressed_size = std::nullopt;
  // Written in place of the compressed data.
  std::optional<std::string> raw_data = std::nullopt;
};

// External attributes holding a Unix mode (such as 0100644 or 0120777 for a link).
inline std::uint32_t unix_mode(std::uint32_t mode) { return mode << 16; }

inline std::string deflate_raw(std::string_view data, int level = 6) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, uLong(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = uInt(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

class ZipWriter {
 public:
  void add(const ZipEntry& e) {
    const std::string body = e.raw_data ? *e.raw_data : e.method == 8 ? deflate_raw(e.data) : e.data;
    Central c;
    c.crc = e.crc
                ? *e.crc
                : std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), uInt(e.data.size())));
    c.csize = e.compressed_size ? *e.compressed_size : std::uint32_t(body.size());
    c.usize = e.uncompressed_size ? *e.uncompressed_size : std::uint32_t(e.data.size());
    c.flags = std::uint16_t((e.encrypted ? 1 : 0) | (e.utf8 ? 0x800 : 0));
    c.offset = std::uint32_t(out_.size());
    c.name = e.name;
    c.method = e.method;
    c.host = e.host;
    c.attributes = e.external_attributes;
    u32(0x04034b50);
    u16(20);
    u16(c.flags);
    u16(c.method);
    u16(0);
    u16(0x21);  // 1980-01-01
    u32(c.crc);
    u32(c.csize);
    u32(c.usize);
    u16(std::uint16_t(c.name.size()));
    u16(0);
    out_ += c.name;
    out_ += body;
    central_.push_back(std::move(c));
  }

  std::string finish() {
    const std::uint32_t start = std::uint32_t(out_.size());
    for (const Central& c : central_) {
      u32(0x02014b50);
      u16(std::uint16_t(c.host << 8 | 20));
      u16(20);
      u16(c.flags);
      u16(c.method);
      u16(0);
      u16(0x21);
      u32(c.crc);
      u32(c.csize);
      u32(c.usize);
      u16(std::uint16_t(c.name.size()));
      u16(0);
      u16(0);
      u16(0);
      u16(0);
      u32(c.attributes);
      u32(c.offset);
      out_ += c.name;
    }
    const std::uint32_t size = std::uint32_t(out_.size()) - start;
    const bool zip64 = central_.size() >= 0xffff;
    if (zip64) {
      // More entries than the 16-bit counts hold: the zip64 end record carries them.
      const std::uint64_t record = out_.size();
      u32(0x06064b50);
      u64(44);
      u16(45);
      u16(45);
      u32(0);
      u32(0);
      u64(central_.size());
      u64(central_.size());
      u64(size);
      u64(start);
      u32(0x07064b50);
      u32(0);
      u64(record);
      u32(1);
    }
    const std::uint16_t n = zip64 ? 0xffff : std::uint16_t(central_.size());
    u32(0x06054b50);
    u16(0);
    u16(0);
    u16(n);
    u16(n);
    u32(size);
    u32(start);
    u16(0);
    return std::move(out_);
  }

 private:
  struct Central {
    std::string name;
    std::uint32_t crc = 0, csize = 0, usize = 0, offset = 0, attributes = 0;
    std::uint16_t flags = 0, method = 0;
    std::uint8_t host = 3;
  };
  void u16(std::uint16_t v) {
    out_ += char(v & 0xff);
    out_ += char(v >> 8);
  }
  void u32(std::uint32_t v) {
    u16(std::uint16_t(v & 0xffff));
    u16(std::uint16_t(v >> 16));
  }
  void u64(std::uint64_t v) {
    u32(std::uint32_t(v & 0xffffffff));
    u32(std::uint32_t(v >> 32));
  }
  std::string out_;
  std::vector<Central> central_;
};

inline std::string write_zip(const std::vector<ZipEntry>& entries) {
  ZipWriter w;
  for (const ZipEntry& e : entries) w.add(e);
  return w.finish();
}

}  // namespace engine::testing
