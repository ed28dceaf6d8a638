/*
 * Turns values into wire bytes and back, and builds the error results that decoding shares.
 * Timestamps travel as 64-bit little-endian milliseconds, and decoding rounds towards the past so
 * that instants before the epoch survive. Frame lengths are sent seven bits to a byte, low bits
 * first. FrameLengthReader takes them one byte at a time and keeps the partial value between
 * calls, so a reader must not be shared between streams.
 */
#include "mp-common/wire.h"

#include "support/utf8_text.h"

namespace tarvo_mp_common {

using support::ErrorKind;

std::unexpected<support::Error> unexpected_eof() {
  return support::fail(std::string(wire_error::unexpected_eof), ErrorKind::InvalidData);
}

std::unexpected<support::Error> invalid_enum(std::uint8_t tag) {
  return support::failf(ErrorKind::InvalidData, "invalid enum: {}", tag);
}

std::unexpected<support::Error> leb128_too_long() {
  return support::fail(std::string(wire_error::invalid_length), ErrorKind::InvalidData);
}

std::unexpected<support::Error> string_too_long() {
  return support::fail(std::string(wire_error::string_too_long), ErrorKind::InvalidData);
}

Result<std::string> read_string_bytes(WireReader& in, std::uint64_t length) {
  auto bytes = TRY(in.take(length));
  return support::utf8_lossy_subparts(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// ---- Timestamps ----------------------------------------------------------------------

namespace {

constexpr std::int64_t ms_per_day = 86'400'000;

// Rounds towards minus infinity, where plain division truncates towards zero: -1 by 1000 has
// quotient 0 and remainder -1, so the result is -1. The divisor must not be zero.
constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The days std::chrono's calendar can name: 1 January of year::min() to 31 December of
// year::max().
constexpr std::int64_t first_day =
    std::chrono::sys_days(std::chrono::year::min() / std::chrono::January / 1).time_since_epoch().count();
constexpr std::int64_t last_day =
    std::chrono::sys_days(std::chrono::year::max() / std::chrono::December / 31).time_since_epoch().count();

}  // namespace

void Wire<support::UtcTime>::encode(const support::UtcTime& v, WireBuffer& out) {
  // Wrapping arithmetic: an instant past the i64 millisecond range cannot be written
  // faithfully, but writing never fails and never overflows.
  const std::uint64_t ms = static_cast<std::uint64_t>(v.seconds) * 1000u + v.nanos / 1'000'000u;
  put_little_endian(out, ms);
}

Result<support::UtcTime> Wire<support::UtcTime>::decode(WireReader& in) {
  const auto ms = static_cast<std::int64_t>(TRY(in.little_endian<std::uint64_t>()));
  const std::int64_t day = floor_div(ms, ms_per_day);
  // Any 64-bit count can arrive, but its day must fall in a year that std::chrono::year can hold.
  if (day < first_day || day > last_day) {
    return support::fail(std::string(wire_error::invalid_timestamp), ErrorKind::InvalidData);
  }
  // Flooring keeps millis within 0 to 999, which the unsigned nanos needs: -1 ms becomes second -1
  // plus 999 ms.
  const std::int64_t seconds = floor_div(ms, 1000);
  const std::int64_t millis = ms - seconds * 1000;
  return support::UtcTime{seconds, static_cast<std::uint32_t>(millis) * 1'000'000u};
}

// ---- Frames --------------------------------------------------------------------------

FramePrefix encode_frame_prefix(std::uint32_t length) {
  // 300 is sent as 0xAC 0x02: its low seven bits with the continue bit set, then 300 >> 7 = 2. A
  // length of 0 still takes one byte.
  FramePrefix p;
  while (length >= 0x80) {
    p.bytes[p.size++] = static_cast<std::uint8_t>(length | 0x80);
    length >>= 7;
  }
  p.bytes[p.size++] = static_cast<std::uint8_t>(length);
  return p;
}

// Returns an empty optional while more bytes must follow, the length after its last byte, or an
// error.
Result<std::optional<std::uint32_t>> FrameLengthReader::feed(std::uint8_t byte) {
  const int index = count_++;
  if (index < 4) {
    value_ |= static_cast<std::uint32_t>(byte & 0x7F) << (7 * index);
    if (byte & 0x80) return std::optional<std::uint32_t>();
  } else {
    // A u32 leaves four bits for the fifth byte. Higher bits mean a length of 2^32 or more,
    // which is too large; dropping them would leave the stream out of step.
    const bool continues = byte & 0x80;
    if (continues || byte > 0x0F) {
      value_ = 0, count_ = 0;
      if (continues) return support::fail(std::string(wire_error::invalid_length), ErrorKind::InvalidData);
      return support::fail(std::string(wire_error::packet_too_large), ErrorKind::TooLarge);
    }
    value_ |= static_cast<std::uint32_t>(byte) << 28;
  }
  const std::uint32_t length = value_;
  // Cleared before the size check, so that the next byte starts a new length whatever this call
  // returns.
  value_ = 0, count_ = 0;
  if (length > max_packet_size) {
    return support::fail(std::string(wire_error::packet_too_large), ErrorKind::TooLarge);
  }
  return std::optional<std::uint32_t>(length);
}

void write_debug_string(std::string& out, std::string_view text) { out += support::debug_quoted(text); }

}  // namespace tarvo_mp_common
