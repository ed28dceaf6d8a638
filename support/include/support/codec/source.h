// The two faces every format presents to the record layer: a Source that hands out values
// under a strict reading discipline, and a Sink that takes values to write. The record
// layer (codec.h) is written once against these; JSON and YAML implement them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "support/json/value.h"

namespace support::codec {

// A non-owning reference to a callable, cheap to pass through the virtual interface.
template <class Sig>
class FnRef;
template <class R, class... A>
class FnRef<R(A...)> {
 public:
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FnRef>)
  FnRef(F&& f)  // NOLINT: implicit by design
      : obj_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))), call_([](void* o, A... a) -> R {
          return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<A>(a)...);
        }) {}
  R operator()(A... a) const { return call_(obj_, std::forward<A>(a)...); }

 private:
  void* obj_;
  R (*call_)(void*, A...);
};

enum class Kind : std::uint8_t { null, boolean, number, string, array, object };

// A record field's key, with its first 16 bytes also as two little-endian words and the
// masks of the bytes it fills, so a text source can compare it where it stands in a few
// instructions.
struct FieldKey {
  std::string_view name;
  int index = -1;
  std::uint64_t word[2] = {0, 0};
  std::uint64_t mask[2] = {0, 0};

  constexpr FieldKey() = default;
  constexpr FieldKey(std::string_view n, int i) : name(n), index(i) {
    for (std::size_t k = 0; k < n.size() && k < 16; ++k) {
      word[k / 8] |= std::uint64_t(static_cast<unsigned char>(n[k])) << (8 * (k % 8));
      mask[k / 8] |= std::uint64_t(0xFF) << (8 * (k % 8));
    }
  }
};

// Opaque, source-specific handle to one value.
struct Cursor {
  alignas(8) unsigned char raw[48];
  template <class T>
  T& as() {
    static_assert(sizeof(T) <= sizeof(raw) && alignof(T) <= 8);
    return *std::launder(reinterpret_cast<T*>(raw));
  }
};

struct Integer {
  bool negative = false;
  std::uint64_t magnitude = 0;
};

// Every read consumes the value under the cursor. A false return means the source now holds
// an error; the caller returns false at once and nothing further is read.
class Source {
 public:
  virtual ~Source() = default;

  virtual bool kind(Cursor& c, Kind& out) = 0;
  // Consumes a null and sets was_null; leaves any other value in place.
  virtual bool take_null(Cursor& c, bool& was_null) = 0;
  virtual bool read_bool(Cursor& c, std::string_view expected, bool& out) = 0;
  // An integer literal (no fraction, no exponent); the caller checks the range.
  virtual bool read_integer(Cursor& c, std::string_view expected, Integer& out) = 0;
  virtual bool read_f64(Cursor& c, std::string_view expected, double& out) = 0;
  virtual bool read_f32(Cursor& c, std::string_view expected, float& out) = 0;
  // The view stays valid until the next read.
  virtual bool read_string(Cursor& c, std::string_view expected, std::string_view& out) = 0;
  // Calls fn for each member (the key view is valid during the call); fn must consume it.
  virtual bool read_object(Cursor& c, std::string_view expected,
                           FnRef<bool(std::string_view, Cursor&)> fn) = 0;
  virtual bool read_array(Cursor& c, std::string_view expected, FnRef<bool(Cursor&)> fn) = 0;
  // Consumes any well-formed value without keeping it.
  virtual bool skip(Cursor& c) = 0;
  // Keeps any value as a generic JSON value.
  virtual bool capture(Cursor& c, json::Value& out) = 0;
  // "invalid type: <what the value is>, expected <expected>"; consumes the value.
  virtual bool type_error(Cursor& c, std::string_view expected) = 0;
  // Fails at the value last started (or the end of the container last finished).
  virtual bool fail(std::string message) = 0;

  // The failure, once a read returned false.
  const std::string& error_message() const { return message_; }
  std::uint32_t error_line() const { return line_; }
  std::uint32_t error_column() const { return column_; }
  bool failed() const { return failed_; }

  // Names the innermost field and record that the error was met in (once).
  void locate_in(std::string_view where) {
    if (located_) return;
    located_ = true;
    if (where.empty()) return;
    message_ += " in ";
    message_ += where;
  }
  // Takes over the failure of another source (a buffered value read on its own).
  bool adopt(const Source& other) {
    set_error(other.message_, other.line_, other.column_);
    located_ = other.located_;
    return false;
  }

 protected:
  bool set_error(std::string message, std::uint32_t line, std::uint32_t column) {
    if (failed_) return false;
    failed_ = true;
    message_ = std::move(message);
    line_ = line;
    column_ = column;
    return false;
  }

 private:
  std::string message_;
  std::uint32_t line_ = 0;
  std::uint32_t column_ = 0;
  bool failed_ = false;
  bool located_ = false;
};

// Writers. Failures (a non-finite float, invalid UTF-8) are kept and reported at the end.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void null() = 0;
  virtual void boolean(bool b) = 0;
  virtual void integer(std::int64_t i) = 0;
  virtual void uinteger(std::uint64_t u) = 0;
  virtual void f32(float f) = 0;
  virtual void f64(double d) = 0;
  // A number written exactly as this literal text (already valid JSON number syntax).
  virtual void number_text(std::string_view text) = 0;
  virtual void string(std::string_view s) = 0;
  virtual void begin_object(std::size_t size) = 0;
  virtual void key(std::string_view k) = 0;
  // A key known to be printable ASCII without quote or backslash (a record's own field
  // name, checked when it is compiled), which a sink may write without looking at it.
  virtual void plain_key(std::string_view k) { key(k); }
  virtual void end_object() = 0;
  virtual void begin_array(std::size_t size) = 0;
  virtual void end_array() = 0;
  // Whether object members go out in ascending byte order of their keys.
  virtual bool sorted_keys() const { return false; }

  // The record field being written (set before its value), for codecs whose messages
  // name it; empty outside a record.
  void set_field(std::string_view name) { field_ = name; }
  std::string_view field() const { return field_; }

  void fail(std::string message) {
    if (!failed_) {
      failed_ = true;
      message_ = std::move(message);
    }
  }
  bool failed() const { return failed_; }
  const std::string& error_message() const { return message_; }

 private:
  std::string message_;
  bool failed_ = false;
  std::string_view field_;
};

}  // namespace support::codec
