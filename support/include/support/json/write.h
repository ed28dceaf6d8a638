// Compact JSON writing of records: keys in declaration order (or ascending byte order with
// `sort_keys`), no white space, absent optional values as null, the shortest text that reads
// back to the same float (whole values keep ".0"), and only the quote, the backslash and
// control characters escaped in strings. Non-finite floats and invalid UTF-8 are refused:
// the writer never emits what the reader would reject.
#pragma once

#include <string>
#include <vector>

#include "support/codec/codec.h"
#include "support/error.h"

namespace support::json {

struct WriteOptions {
  bool sort_keys = false;
};

class JsonSink final : public codec::Sink {
 public:
  JsonSink(std::string& out, const WriteOptions& options) : out_(out), sorted_(options.sort_keys) {}
  void null() override;
  void boolean(bool b) override;
  void integer(std::int64_t i) override;
  void uinteger(std::uint64_t u) override;
  void f32(float f) override;
  void f64(double d) override;
  void number_text(std::string_view text) override;
  void string(std::string_view s) override;
  void begin_object(std::size_t size) override;
  void key(std::string_view k) override;
  void plain_key(std::string_view k) override;
  void end_object() override;
  void begin_array(std::size_t size) override;
  void end_array() override;
  bool sorted_keys() const override { return sorted_; }

 private:
  void before_value();
  std::string& out_;
  bool sorted_;
  // Per open container: nothing written yet. Bytes, not bits: this is read and written for
  // every key and value.
  std::vector<unsigned char> first_;
};

// Appends the value to out; on failure out holds a partial text that must not be used.
template <class T>
Result<void> write_to(std::string& out, const T& value, const WriteOptions& options = {}) {
  JsonSink sink(out, options);
  codec::write(sink, value);
  if (sink.failed()) return std::unexpected(Error(sink.error_message(), ErrorKind::InvalidInput));
  return {};
}

template <class T>
Result<std::string> write(const T& value, const WriteOptions& options = {}) {
  std::string out;
  auto r = write_to(out, value, options);
  if (!r) return std::unexpected(std::move(r).error());
  return out;
}

}  // namespace support::json
