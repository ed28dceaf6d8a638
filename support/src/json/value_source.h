#pragma once

#include "support/codec/source.h"
#include "support/error.h"
#include "support/json/value.h"

namespace support::json {

// Reads records from a value already held in memory, by the same rules as the text reader.
class ValueSource final : public codec::Source {
 public:
  explicit ValueSource(unsigned max_depth = 127) : max_depth_(max_depth) {}
  static void point(codec::Cursor& c, const Value& v) { new (c.raw) const Value*(&v); }

  bool kind(codec::Cursor& c, codec::Kind& out) override;
  bool take_null(codec::Cursor& c, bool& was_null) override;
  bool read_bool(codec::Cursor& c, std::string_view expected, bool& out) override;
  bool read_integer(codec::Cursor& c, std::string_view expected, codec::Integer& out) override;
  bool read_f64(codec::Cursor& c, std::string_view expected, double& out) override;
  bool read_f32(codec::Cursor& c, std::string_view expected, float& out) override;
  bool read_string(codec::Cursor& c, std::string_view expected, std::string_view& out) override;
  bool read_object(codec::Cursor& c, std::string_view expected,
                   codec::FnRef<bool(std::string_view, codec::Cursor&)> fn) override;
  bool read_array(codec::Cursor& c, std::string_view expected,
                  codec::FnRef<bool(codec::Cursor&)> fn) override;
  bool skip(codec::Cursor& c) override;
  bool capture(codec::Cursor& c, Value& out) override;
  bool type_error(codec::Cursor& c, std::string_view expected) override;
  bool fail(std::string message) override;

 private:
  const Value& at(codec::Cursor& c) {
    cur_ = c.as<const Value*>();
    return *cur_;
  }
  const Value* cur_ = nullptr;
  unsigned depth_ = 0;
  unsigned max_depth_;
};

// The source's failure as an error value: the message, then "at line L column C".
Error located_error(const codec::Source& s);

}  // namespace support::json
