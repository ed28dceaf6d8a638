// YAML writing of records: one block mapping with every key in declaration order, nested
// records and lists in block style (empty ones as {} and []), null for absent values, the
// shortest float text that reads back to the same value, and texts quoted whenever a
// plain scalar could read back as anything else (a number, a boolean, null, an indicator,
// surrounding spaces, line breaks). A text with line breaks is written as a literal block
// ("|", with the indicators it needs) unless it holds characters a block cannot carry.
// Reading the output gives back the same record.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/codec/codec.h"
#include "support/error.h"

namespace support::yaml {

class YamlSink final : public codec::Sink {
 public:
  YamlSink();
  ~YamlSink() override;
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
  void end_object() override;
  void begin_array(std::size_t size) override;
  void end_array() override;

  // The document text, once everything has been written.
  std::string finish();

  struct Node;

 private:
  void add(Node node);
  std::unique_ptr<Node> root_;
  std::vector<Node*> open_;
  std::string pending_key_;
};

template <class T>
Result<std::string> write(const T& value) {
  YamlSink sink;
  codec::write(sink, value);
  if (sink.failed()) return std::unexpected(Error(sink.error_message(), ErrorKind::InvalidInput));
  return sink.finish();
}

// Whether a text can stand as a plain scalar and read back as that same text.
bool plain_safe(std::string_view s);

}  // namespace support::yaml
