#pragma once
// Everything libzip reads back of an archive in memory, checked for consistency: each
// entry's name, bytes, method, host system, external attributes and DOS time, in order.
// For the tests of the archives we write.

#include <zip.h>

#include <ctime>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/zip.h"

namespace engine::testing {

struct ZipReadEntry {
  std::string name;
  std::string bytes;
  zip_uint16_t method = 0;
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  ext::DosTime time;
};

inline std::vector<ZipReadEntry> zip_read_back(std::span<const std::uint8_t> archive) {
  std::vector<ZipReadEntry> out;
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(archive.data(), archive.size(), 0, &err);
  zip_t* z = src ? zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err) : nullptr;
  EXPECT_NE(z, nullptr) << zip_error_strerror(&err);
  if (z == nullptr) {
    if (src) zip_source_free(src);
    return out;
  }
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    const auto index = zip_uint64_t(i);
    zip_stat_t st;
    zip_stat_index(z, index, 0, &st);
    ZipReadEntry e;
    e.name = st.name;
    e.bytes = std::string(st.size, 0);
    e.method = st.comp_method;
    zip_file_get_external_attributes(z, index, 0, &e.opsys, &e.attributes);
    zip_file_t* f = zip_fopen_index(z, index, 0);
    EXPECT_EQ(zip_fread(f, e.bytes.data(), e.bytes.size()), zip_int64_t(e.bytes.size()));
    zip_fclose(f);
    std::tm tm{};
    const time_t mt = st.mtime;
    localtime_r(&mt, &tm);
    e.time = ext::dos_time(tm);
    out.push_back(std::move(e));
  }
  zip_close(z);
  return out;
}

inline std::vector<ZipReadEntry> zip_read_back(const std::string& archive) {
  return zip_read_back(std::span(reinterpret_cast<const std::uint8_t*>(archive.data()), archive.size()));
}

}  // namespace engine::testing
