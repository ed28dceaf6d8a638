#pragma once
// The multiplayer wire format: positional, untagged and little-endian. A value is its fields
// one after another; only strings, lists and maps carry a length (unsigned LEB128), and only
// enumerations, options and results a leading byte. Encoding appends to a byte buffer and
// never fails; decoding reads one packet held in memory and fails with a fixed English text.
//
// Every protocol type T has a `Wire<T>` specialisation (`encode`, `decode`). Records and the
// alternatives of tagged unions describe themselves once with `fields()`, which drives their
// encoding, decoding and debug text alike. Encoders and decoders keep no state of their own,
// so any thread may use them.

#include <array>
#include <bit>
#include <chrono>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "support/datetime.h"
#include "support/error.h"
#include "support/uuid.h"

namespace tarvo_mp_common {

using support::Result;

// Where encoding appends; the send side keeps one and reuses it for every frame.
using WireBuffer = std::vector<std::uint8_t>;

// The texts of decoding failures. Peers and tests match on them, so they never change.
namespace wire_error {
inline constexpr std::string_view unexpected_eof = "unexpected EOF";
inline constexpr std::string_view string_too_long = "string too long";
inline constexpr std::string_view invalid_room_id = "invalid room id";
inline constexpr std::string_view invalid_timestamp = "invalid timestamp";
inline constexpr std::string_view invalid_length = "invalid length";
inline constexpr std::string_view packet_too_large = "data packet too large";
}  // namespace wire_error

std::unexpected<support::Error> unexpected_eof();
std::unexpected<support::Error> invalid_enum(std::uint8_t tag);

// One packet and a read position. A read past the end fails with "unexpected EOF"; the
// position may then have moved, and the packet is given up.
class WireReader {
 public:
  explicit WireReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return bytes_.size() - pos_; }

  Result<std::uint8_t> byte() {
    if (pos_ >= bytes_.size()) return unexpected_eof();
    return bytes_[pos_++];
  }

  // The next `n` bytes, which stay owned by the packet.
  Result<std::span<const std::uint8_t>> take(std::uint64_t n) {
    if (n > remaining()) return unexpected_eof();
    auto out = bytes_.subspan(pos_, static_cast<std::size_t>(n));
    pos_ += static_cast<std::size_t>(n);
    return out;
  }

  // A little-endian unsigned integer, assembled byte by byte.
  template <std::unsigned_integral U>
  Result<U> little_endian() {
    if (remaining() < sizeof(U)) return unexpected_eof();
    U v = 0;
    for (std::size_t i = 0; i < sizeof(U); ++i)
      v |= static_cast<U>(static_cast<U>(bytes_[pos_ + i]) << (8 * i));
    pos_ += sizeof(U);
    return v;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

template <class T>
struct Wire;

template <class T>
concept WireCodec = requires(const T& value, WireBuffer& out, WireReader& in) {
  { Wire<T>::encode(value, out) } -> std::same_as<void>;
  { Wire<T>::decode(in) } -> std::same_as<Result<T>>;
};

template <WireCodec T>
void encode(const T& value, WireBuffer& out) {
  Wire<T>::encode(value, out);
}

template <WireCodec T>
Result<T> decode(WireReader& in) {
  return Wire<T>::decode(in);
}

// One value read from the start of a packet; bytes left after it are ignored, as peers
// expect.
template <WireCodec T>
Result<T> decode_packet(std::span<const std::uint8_t> packet) {
  WireReader in(packet);
  return Wire<T>::decode(in);
}

// ---- Integers and floats -------------------------------------------------------------

template <std::unsigned_integral U>
void put_little_endian(WireBuffer& out, U v) {
  // Byte by byte: push_back stays inline, where a ranged insert is a call per value.
  for (std::size_t i = 0; i < sizeof(U); ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

template <class T>
  requires(std::integral<T> && !std::same_as<T, bool>)
struct Wire<T> {
  using U = std::make_unsigned_t<T>;
  static void encode(T v, WireBuffer& out) {
    if constexpr (sizeof(T) == 1) {
      out.push_back(static_cast<std::uint8_t>(v));
    } else {
      put_little_endian(out, static_cast<U>(v));
    }
  }
  static Result<T> decode(WireReader& in) {
    if constexpr (sizeof(T) == 1) {
      return static_cast<T>(TRY(in.byte()));
    } else {
      return static_cast<T>(TRY(in.template little_endian<U>()));
    }
  }
};

// Only the byte 1 is true; every other byte reads as false, never as an error.
template <>
struct Wire<bool> {
  static void encode(bool v, WireBuffer& out) { out.push_back(v ? 1 : 0); }
  static Result<bool> decode(WireReader& in) { return TRY(in.byte()) == 1; }
};

// The binary32 bit pattern as it stands: NaNs and infinities pass.
template <>
struct Wire<float> {
  static void encode(float v, WireBuffer& out) { put_little_endian(out, std::bit_cast<std::uint32_t>(v)); }
  static Result<float> decode(WireReader& in) {
    return std::bit_cast<float>(TRY(in.little_endian<std::uint32_t>()));
  }
};

// ---- Half precision ------------------------------------------------------------------

// binary32 to binary16, rounding to nearest with ties to even. Beyond the binary16 range
// gives infinity of the same sign; tiny values give subnormals or signed zero; a NaN keeps
// its sign and the top ten bits of its payload and comes out quiet.
std::uint16_t f32_to_f16(float value);
// The same conversion in integer arithmetic only, whatever the processor offers.
std::uint16_t f32_to_f16_software(float value);
// True when the processor's conversion instruction is used (F16C on x86-64).
bool has_hardware_f16();
// The processor's conversion; call only when has_hardware_f16().
std::uint16_t f32_to_f16_hardware(float value);
// Two conversions at once (one instruction on F16C): x in the low 16 bits, y in the high.
std::uint32_t f32_pair_to_f16(float x, float y);
// The exact binary32 value of a binary16 pattern (NaN payloads kept bit for bit).
float f16_to_f32(std::uint16_t bits);

// ---- Lengths and counts: unsigned LEB128 ----------------------------------------------

inline void put_leb128(WireBuffer& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(v));
}

std::unexpected<support::Error> leb128_too_long();

// At most ten bytes: a tenth byte can add only the 64th bit, so one above 0x01 is refused
// with "invalid length" rather than shifted out of range. Peers never write such values.
inline Result<std::uint64_t> read_leb128(WireReader& in) {
  std::uint64_t v = 0;
  for (int shift = 0; shift < 63; shift += 7) {
    const std::uint8_t b = TRY(in.byte());
    v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) return v;
  }
  const std::uint8_t last = TRY(in.byte());
  if (last > 0x01) return leb128_too_long();
  return v | (static_cast<std::uint64_t>(last) << 63);
}

// ---- Strings -------------------------------------------------------------------------

// Declared length, then that many bytes read leniently: every ill-formed UTF-8 subpart
// becomes U+FFFD, which is never an error.
Result<std::string> read_string_bytes(WireReader& in, std::uint64_t length);

inline void put_string(WireBuffer& out, std::string_view text) {
  put_leb128(out, text.size());
  out.insert(out.end(), text.begin(), text.end());
}

template <>
struct Wire<std::string> {
  static void encode(const std::string& v, WireBuffer& out) { put_string(out, v); }
  static Result<std::string> decode(WireReader& in) { return read_string_bytes(in, TRY(read_leb128(in))); }
};

std::unexpected<support::Error> string_too_long();

// A string of at most N bytes (bytes, not characters).
template <std::size_t N>
class Varchar {
 public:
  static constexpr std::size_t max_bytes = N;

  Varchar() = default;
  static Result<Varchar> try_from(std::string text) {
    if (text.size() > N) return string_too_long();
    Varchar v;
    v.text_ = std::move(text);
    return v;
  }

  const std::string& str() const { return text_; }
  friend bool operator==(const Varchar&, const Varchar&) = default;

 private:
  std::string text_;
};

template <std::size_t N>
struct Wire<Varchar<N>> {
  static void encode(const Varchar<N>& v, WireBuffer& out) { put_string(out, v.str()); }
  // The bound is checked on the declared length before any text byte is read.
  static Result<Varchar<N>> decode(WireReader& in) {
    const std::uint64_t length = TRY(read_leb128(in));
    if (length > N) return string_too_long();
    return Varchar<N>::try_from(TRY(read_string_bytes(in, length)));
  }
};

// ---- Lists, maps, options, results, tuples ---------------------------------------------

// The count, then the elements. Storage grows with the elements read, never reserved from
// the count, so a huge count in a short packet ends in "unexpected EOF" with little memory.
template <WireCodec T>
struct Wire<std::vector<T>> {
  static void encode(const std::vector<T>& v, WireBuffer& out) {
    put_leb128(out, v.size());
    if constexpr (requires(std::uint8_t* p) { Wire<T>::put(v[0], p); }) {
      // Elements of one size are written through a pointer of their own into room made
      // once: a byte store may alias the vector's end pointer, which each push_back would
      // then load and store again.
      const std::size_t at = out.size();
      out.resize(at + Wire<T>::kSize * v.size());
      std::uint8_t* p = out.data() + at;
      for (const T& e : v) {
        Wire<T>::put(e, p);
        p += Wire<T>::kSize;
      }
    } else {
      for (const T& e : v) Wire<T>::encode(e, out);
    }
  }
  static Result<std::vector<T>> decode(WireReader& in) {
    const std::uint64_t count = TRY(read_leb128(in));
    std::vector<T> out;
    for (std::uint64_t i = 0; i < count; ++i) out.push_back(TRY(Wire<T>::decode(in)));
    return out;
  }
};

// A list shared, read-only, between its producer and the send queue; on the wire an
// ordinary list. A null list is written as an empty one.
template <WireCodec T>
struct Wire<std::shared_ptr<const std::vector<T>>> {
  static void encode(const std::shared_ptr<const std::vector<T>>& v, WireBuffer& out) {
    if (!v) {
      put_leb128(out, 0);
      return;
    }
    Wire<std::vector<T>>::encode(*v, out);
  }
  static Result<std::shared_ptr<const std::vector<T>>> decode(WireReader& in) {
    return std::make_shared<const std::vector<T>>(TRY(Wire<std::vector<T>>::decode(in)));
  }
};

// Entries in the map's order; on reading, a key seen before takes the later value.
template <WireCodec K, WireCodec V>
struct Wire<std::map<K, V>> {
  static void encode(const std::map<K, V>& m, WireBuffer& out) {
    put_leb128(out, m.size());
    for (const auto& [k, v] : m) {
      Wire<K>::encode(k, out);
      Wire<V>::encode(v, out);
    }
  }
  static Result<std::map<K, V>> decode(WireReader& in) {
    const std::uint64_t count = TRY(read_leb128(in));
    std::map<K, V> out;
    for (std::uint64_t i = 0; i < count; ++i) {
      K key = TRY(Wire<K>::decode(in));
      out.insert_or_assign(std::move(key), TRY(Wire<V>::decode(in)));
    }
    return out;
  }
};

// Flag 1 and the value; any other flag is none, and nothing follows it.
template <WireCodec T>
struct Wire<std::optional<T>> {
  static void encode(const std::optional<T>& v, WireBuffer& out) {
    out.push_back(v ? 1 : 0);
    if (v) Wire<T>::encode(*v, out);
  }
  static Result<std::optional<T>> decode(WireReader& in) {
    if (TRY(in.byte()) != 1) return std::optional<T>();
    return std::optional<T>(TRY(Wire<T>::decode(in)));
  }
};

// A peer's answer: flag 1 and the value, or any other flag and the failure text. A failure
// text is a value here, not a decoding error.
template <class T>
using Answer = std::expected<T, std::string>;

template <WireCodec T>
struct Wire<Answer<T>> {
  static void encode(const Answer<T>& v, WireBuffer& out) {
    out.push_back(v ? 1 : 0);
    if (v) {
      Wire<T>::encode(*v, out);
    } else {
      put_string(out, v.error());
    }
  }
  static Result<Answer<T>> decode(WireReader& in) {
    if (TRY(in.byte()) == 1) return Answer<T>(TRY(Wire<T>::decode(in)));
    return Answer<T>(std::unexpect, TRY(Wire<std::string>::decode(in)));
  }
};

template <>
struct Wire<Answer<void>> {
  static void encode(const Answer<void>& v, WireBuffer& out) {
    out.push_back(v ? 1 : 0);
    if (!v) put_string(out, v.error());
  }
  static Result<Answer<void>> decode(WireReader& in) {
    if (TRY(in.byte()) == 1) return Answer<void>();
    return Answer<void>(std::unexpect, TRY(Wire<std::string>::decode(in)));
  }
};

template <WireCodec A, WireCodec B>
struct Wire<std::pair<A, B>> {
  static void encode(const std::pair<A, B>& v, WireBuffer& out) {
    Wire<A>::encode(v.first, out);
    Wire<B>::encode(v.second, out);
  }
  static Result<std::pair<A, B>> decode(WireReader& in) {
    A a = TRY(Wire<A>::decode(in));
    return std::pair<A, B>(std::move(a), TRY(Wire<B>::decode(in)));
  }
};

// ---- Timestamps and 128-bit ids (no protocol record carries them yet) -------------------

// Milliseconds since 1970-01-01 UTC as an i64, split with floor division (so -1 is
// 1969-12-31 23:59:59.999). A day outside the years std::chrono::year can name fails with
// "invalid timestamp". Writing cuts sub-millisecond parts off.
template <>
struct Wire<support::UtcTime> {
  static void encode(const support::UtcTime& v, WireBuffer& out);
  static Result<support::UtcTime> decode(WireReader& in);
};

// Sixteen bytes, most significant first.
template <>
struct Wire<support::Uuid> {
  static void encode(const support::Uuid& v, WireBuffer& out) {
    out.insert(out.end(), v.bytes.begin(), v.bytes.end());
  }
  static Result<support::Uuid> decode(WireReader& in) {
    auto bytes = TRY(in.take(16));
    support::Uuid id;
    std::memcpy(id.bytes.data(), bytes.data(), 16);
    return id;
  }
};

// ---- Records and tagged unions -------------------------------------------------------

// One field of a record or of a union alternative. An empty name marks the single unnamed
// value of an alternative; a secret field never shows in debug texts.
template <class C, class M>
struct Field {
  std::string_view name;
  M C::* member;
  bool secret = false;
};

template <class C, class M>
constexpr Field<C, M> field(std::string_view name, M C::* member) {
  return {name, member, false};
}

template <class C, class M>
constexpr Field<C, M> secret_field(std::string_view name, M C::* member) {
  return {name, member, true};
}

// A record, or an alternative of a tagged union: a name and its fields in wire order.
template <class T>
concept Fielded = requires {
  { T::wire_name } -> std::convertible_to<std::string_view>;
  T::fields();
};

template <Fielded T>
struct Wire<T> {
  static void encode(const T& v, WireBuffer& out) {
    std::apply([&](const auto&... f) { (encode_one(v.*(f.member), out), ...); }, T::fields());
  }
  static Result<T> decode(WireReader& in) {
    T out{};
    std::optional<support::Error> error;
    std::apply([&](const auto&... f) { (void)(decode_one(in, out.*(f.member), error) && ...); }, T::fields());
    if (error) return std::unexpected(std::move(*error));
    return out;
  }

 private:
  template <class M>
  static void encode_one(const M& v, WireBuffer& out) {
    Wire<M>::encode(v, out);
  }
  template <class M>
  static bool decode_one(WireReader& in, M& slot, std::optional<support::Error>& error) {
    auto v = Wire<M>::decode(in);
    if (!v) {
      error.emplace(std::move(v).error());
      return false;
    }
    slot = std::move(*v);
    return true;
  }
};

// An enumeration with fields: a struct holding `std::variant<Alt...> value`, each Alt
// Fielded and carrying its wire `tag`. On the wire: the tag byte, then the alternative's
// fields. The tag is the variant index; `tags_in_order` holds the written numbers to it.
template <class T>
concept TaggedUnion = requires(const T& t) {
  typename T::Variant;
  { t.value } -> std::convertible_to<const typename T::Variant&>;
};

template <class V, std::size_t... I>
constexpr bool tags_match(std::index_sequence<I...>) {
  return ((std::variant_alternative_t<I, V>::tag == I) && ...);
}

template <class V>
constexpr bool tags_in_order() {
  return tags_match<V>(std::make_index_sequence<std::variant_size_v<V>>());
}

template <TaggedUnion T>
struct Wire<T> {
  using V = typename T::Variant;
  static_assert(std::variant_size_v<V> <= 256);
  static_assert(tags_in_order<V>(), "each alternative's tag must be its index in the variant");

  static void encode(const T& v, WireBuffer& out) {
    out.push_back(static_cast<std::uint8_t>(v.value.index()));
    std::visit([&](const auto& alt) { Wire<std::remove_cvref_t<decltype(alt)>>::encode(alt, out); }, v.value);
  }
  static Result<T> decode(WireReader& in) {
    const std::uint8_t tag = TRY(in.byte());
    if (tag >= std::variant_size_v<V>) return invalid_enum(tag);
    return table(std::make_index_sequence<std::variant_size_v<V>>())[tag](in);
  }

 private:
  using Decoder = Result<T> (*)(WireReader&);
  template <std::size_t I>
  static Result<T> decode_alt(WireReader& in) {
    using Alt = std::variant_alternative_t<I, V>;
    Alt alt = TRY(Wire<Alt>::decode(in));
    return T{V(std::in_place_index<I>, std::move(alt))};
  }
  template <std::size_t... I>
  static constexpr std::array<Decoder, sizeof...(I)> table(std::index_sequence<I...>) {
    return {&decode_alt<I>...};
  }
};

// Fieldless enumerations declare the number of their variants in `wire_variants(T)`.
template <class E>
concept WireEnum = std::is_enum_v<E> && requires(E e) {
  { wire_variants(e) } -> std::convertible_to<std::size_t>;
};

template <WireEnum E>
struct Wire<E> {
  static void encode(E v, WireBuffer& out) { out.push_back(static_cast<std::uint8_t>(v)); }
  static Result<E> decode(WireReader& in) {
    const std::uint8_t tag = TRY(in.byte());
    if (tag >= wire_variants(E{})) return invalid_enum(tag);
    return static_cast<E>(tag);
  }
};

// ---- Frames --------------------------------------------------------------------------

// Frames are the payload's length in unsigned LEB128, then the payload (one command).
inline constexpr std::uint32_t max_packet_size = 2 * 1024 * 1024;

struct FramePrefix {
  std::array<std::uint8_t, 5> bytes{};
  std::size_t size = 0;
  std::span<const std::uint8_t> view() const { return {bytes.data(), size}; }
};

// A u32 needs at most five groups of seven bits.
FramePrefix encode_frame_prefix(std::uint32_t length);

// Reads a frame length one byte at a time, as the bytes arrive. `feed` answers nullopt
// while it needs more, then the length; or "invalid length" when the fifth byte still has
// the continuation bit (no sixth byte is read), or "data packet too large" above
// `max_packet_size` (exactly that size is accepted) or when the fifth byte carries bits a
// u32 cannot hold. After any answer the reader starts over for the next frame.
class FrameLengthReader {
 public:
  Result<std::optional<std::uint32_t>> feed(std::uint8_t byte);

 private:
  std::uint32_t value_ = 0;
  int count_ = 0;
};

// ---- Debug texts ---------------------------------------------------------------------

// Debug texts of protocol values for trace lines: records as `Name { field: value, ... }`,
// alternatives without fields as their name, with one unnamed value as `Name(value)`;
// strings quoted and escaped, options as Some(..)/None, answers as Ok(..)/Err(..), lists
// in brackets, maps in braces.
template <class T>
struct Debug;

template <class T>
void write_debug(std::string& out, const T& v);

void write_debug_string(std::string& out, std::string_view text);

template <class T>
void write_debug_field_value(std::string& out, const T& v, bool secret) {
  if (secret) {
    out += "<redacted>";
  } else {
    write_debug(out, v);
  }
}

template <Fielded T>
void write_debug_fielded(std::string& out, const T& v) {
  out += T::wire_name;
  constexpr std::size_t n = std::tuple_size_v<decltype(T::fields())>;
  if constexpr (n == 0) {
    return;
  } else {
    const bool unnamed = std::get<0>(T::fields()).name.empty();
    out += unnamed ? "(" : " { ";
    bool first = true;
    std::apply(
        [&](const auto&... f) {
          (
              [&] {
                if (!first) out += ", ";
                first = false;
                if (!unnamed) {
                  out += f.name;
                  out += ": ";
                }
                write_debug_field_value(out, v.*(f.member), f.secret);
              }(),
              ...);
        },
        T::fields());
    out += unnamed ? ")" : " }";
  }
}

template <class T>
void write_debug(std::string& out, const T& v) {
  if constexpr (std::same_as<T, bool>) {
    out += v ? "true" : "false";
  } else if constexpr (std::integral<T> && sizeof(T) == 1) {
    fmt::format_to(std::back_inserter(out), "{}", static_cast<int>(v));
  } else if constexpr (std::integral<T>) {
    fmt::format_to(std::back_inserter(out), "{}", v);
  } else if constexpr (std::floating_point<T>) {
    fmt::format_to(std::back_inserter(out), "{}", v);
  } else if constexpr (std::same_as<T, std::string>) {
    write_debug_string(out, v);
  } else if constexpr (requires { Debug<T>::write(out, v); }) {
    Debug<T>::write(out, v);
  } else if constexpr (Fielded<T>) {
    write_debug_fielded(out, v);
  } else if constexpr (TaggedUnion<T>) {
    std::visit([&](const auto& alt) { write_debug(out, alt); }, v.value);
  } else {
    static_assert(!sizeof(T), "no debug text for this type");
  }
}

template <class T>
std::string debug_text(const T& v) {
  std::string out;
  write_debug(out, v);
  return out;
}

template <class T>
struct Debug<std::optional<T>> {
  static void write(std::string& out, const std::optional<T>& v) {
    if (!v) {
      out += "None";
      return;
    }
    out += "Some(";
    write_debug(out, *v);
    out += ')';
  }
};

template <class T>
struct Debug<std::vector<T>> {
  static void write(std::string& out, const std::vector<T>& v) {
    out += '[';
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (i) out += ", ";
      write_debug(out, v[i]);
    }
    out += ']';
  }
};

template <class T>
struct Debug<std::shared_ptr<const std::vector<T>>> {
  static void write(std::string& out, const std::shared_ptr<const std::vector<T>>& v) {
    if (v) {
      write_debug(out, *v);
    } else {
      out += "[]";
    }
  }
};

template <class K, class V>
struct Debug<std::map<K, V>> {
  static void write(std::string& out, const std::map<K, V>& m) {
    out += '{';
    bool first = true;
    for (const auto& [k, v] : m) {
      if (!first) out += ", ";
      first = false;
      write_debug(out, k);
      out += ": ";
      write_debug(out, v);
    }
    out += '}';
  }
};

template <class A, class B>
struct Debug<std::pair<A, B>> {
  static void write(std::string& out, const std::pair<A, B>& v) {
    out += '(';
    write_debug(out, v.first);
    out += ", ";
    write_debug(out, v.second);
    out += ')';
  }
};

template <class T>
struct Debug<Answer<T>> {
  static void write(std::string& out, const Answer<T>& v) {
    if (!v) {
      out += "Err(";
      write_debug_string(out, v.error());
      out += ')';
    } else if constexpr (std::is_void_v<T>) {
      out += "Ok";
    } else {
      out += "Ok(";
      write_debug(out, *v);
      out += ')';
    }
  }
};

template <std::size_t N>
struct Debug<Varchar<N>> {
  static void write(std::string& out, const Varchar<N>& v) {
    out += "Varchar(";
    write_debug_string(out, v.str());
    out += ')';
  }
};

// Types of this library that {fmt} prints by their debug text. Standard containers are
// left out: {fmt} has formatters of its own for them.
template <class T>
inline constexpr bool own_debug_text = false;
template <std::size_t N>
inline constexpr bool own_debug_text<Varchar<N>> = true;

template <class T>
concept HasWireDebug = Fielded<T> || TaggedUnion<T> || WireEnum<T> || own_debug_text<T>;

}  // namespace tarvo_mp_common

template <class T>
  requires tarvo_mp_common::HasWireDebug<T>
struct fmt::formatter<T> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const T& v, Ctx& ctx) const {
    return fmt::formatter<std::string_view>::format(tarvo_mp_common::debug_text(v), ctx);
  }
};
