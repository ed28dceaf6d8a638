// The JSON text scanner behind json::read: a strict pull scanner that walks the text once,
// in order, straight into the records. It is a final Source, so the record layer's calls
// into it inline when reading JSON text (the abstract Source serves the other formats).
//
// simdjson checks the whole text as UTF-8 up front, at SIMD speed. Its On-Demand iteration
// was measured first as the walk: a bare walk over every value of a chart took more than
// twice its own DOM parse, so typed reading through it could not reach half the DOM speed.
// The scanner reads numbers straight from their text, compares keys where they stand, and
// copies only strings that hold escapes.
#pragma once

#include "support/utf8.h"
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "support/codec/source.h"
#include "support/codec/text.h"
#include "support/json/value.h"

namespace support::json::detail {

using codec::Cursor;
using codec::Kind;

// Nesting allowed inside skipped and buffered values, which the depth limit does not
// cover; it only keeps the stack bounded.
constexpr unsigned kSkipDepth = 1024;

// Captured values (generic values, buffered alternatives) of a text hold at most this many
// times its size, and this much more for small texts; beyond that the read fails with
// "document too large".
constexpr std::size_t kValueBudgetRatio = 8;
constexpr std::size_t kValueBudgetFloor = std::size_t{1} << 20;

// Bytes that end a run of plain string characters: the quote, the backslash, controls.
inline constexpr auto kStringStop = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[std::size_t(c)] = true;
  t['"'] = t['\\'] = true;
  return t;
}();

inline constexpr auto kWhiteSpace = [] {
  std::array<bool, 256> t{};
  t[' '] = t['\n'] = t['\r'] = t['\t'] = true;
  return t;
}();
inline bool is_ws(char c) { return kWhiteSpace[static_cast<unsigned char>(c)]; }
// What may follow a number: white space, or the punctuation after a value.
inline constexpr auto kNumberEnd = [] {
  auto t = kWhiteSpace;
  t[','] = t[']'] = t['}'] = true;
  return t;
}();

// Values are read in text order, so a cursor needs no state of its own: the value under it
// always starts at the scanner's position.
class TextSource final : public codec::Source {
 public:
  TextSource(std::string_view t, unsigned max_depth, bool count_skipped = false)
      : begin_(t.data()),
        p_(t.data()),
        end_(t.data() + t.size()),
        last_start_(t.data()),
        lines_(t),
        max_depth_(max_depth),
        count_skipped_(count_skipped),
        budget_(kValueBudgetRatio * t.size() + kValueBudgetFloor) {}

  [[gnu::always_inline]] void ws() {
    while (p_ < end_ && is_ws(*p_)) ++p_;
  }
  bool at_end() const { return p_ == end_; }
  const char* pos() const { return p_; }
  void set_pos(const char* p) { p_ = p; }

  // A rest field that is a record is read straight from the text into it (codec.h), its
  // members never gathered as values. What gathering them would have charged against the
  // document's budget is kept apart: a document over the budget with it, or one that fails
  // anywhere, is read again by gathering (json::read), which then gives the result and its
  // error, so both ways agree on every text.
  bool direct_rest() const { return direct_rest_; }
  void no_direct_rest() { direct_rest_ = false; }
  bool used_direct_rest() const { return direct_used_; }
  void enter_direct_rest() { direct_used_ = true; }
  // Charges, apart, the most that gathering the value read since `from` would have cost.
  void charge_direct_rest(const char* from) {
    const auto n = std::size_t(p_ - from);
    if (n > kInlineText) direct_uncharged_ += n + 1 + kBlockHeader;
  }
  // Gives the member to the gathering reading (a value it reads otherwise).
  bool leave_direct_rest() { return syntax("read again by gathering"); }
  bool direct_rest_within_budget() const { return held_bytes() + direct_uncharged_ <= budget_; }

  bool kind(Cursor&, Kind& out) override {
    last_start_ = p_;
    if (p_ == end_) return eof("EOF while parsing a value");
    switch (*p_) {
      case '{':
        out = Kind::object;
        return true;
      case '[':
        out = Kind::array;
        return true;
      case '"':
        out = Kind::string;
        return true;
      case 't':
      case 'f':
        out = Kind::boolean;
        return true;
      case 'n':
        out = Kind::null;
        return true;
      default:
        if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9')) {
          out = Kind::number;
          return true;
        }
        return syntax("expected value");
    }
  }

  bool take_null(Cursor&, bool& was_null) override {
    was_null = false;
    if (p_ == end_ || *p_ != 'n') return true;
    if (!word("null")) return false;
    was_null = true;
    return true;
  }

  bool read_bool(Cursor& c, std::string_view expected, bool& out) override {
    last_start_ = p_;
    if (p_ < end_ && *p_ == 't') {
      out = true;
      return word("true");
    }
    if (p_ < end_ && *p_ == 'f') {
      out = false;
      return word("false");
    }
    return type_error(c, expected);
  }

  // Numbers are most of a chart: the reads below are inlined into the record readers,
  // everything but a well-formed number that needs no general conversion is handed on.
  [[gnu::always_inline]] bool read_integer(Cursor& c, std::string_view expected,
                                           codec::Integer& out) override {
    // Most integer fields of a chart (flags, kinds, easings) hold a lone digit.
    if (end_ - p_ >= 2 && unsigned(p_[0] - '0') < 10 && kNumberEnd[static_cast<unsigned char>(p_[1])]) {
      last_start_ = p_;
      out.negative = false;
      out.magnitude = unsigned(p_[0] - '0');
      ++p_;
      return true;
    }
    std::string_view lit;
    codec::text::ScannedNumber n;
    if (!number(c, expected, lit, n)) return false;
    if (!n.integer || n.overflow) [[unlikely]]
      return integer_failure(n, lit, expected);
    out.negative = n.negative;
    out.magnitude = n.digits;
    return true;
  }

  [[gnu::always_inline]] bool read_f64(Cursor& c, std::string_view expected, double& out) override {
    std::string_view lit;
    codec::text::ScannedNumber n;
    if (!number(c, expected, lit, n)) return false;
    if (!codec::text::number_to_f64(n, lit, out)) return fail_at(lit.data(), "number out of range");
    return true;
  }

  [[gnu::always_inline]] bool read_f32(Cursor& c, std::string_view expected, float& out) override {
    std::string_view lit;
    codec::text::ScannedNumber n;
    if (!number(c, expected, lit, n)) return false;
    if (!codec::text::number_to_f32(n, lit, out)) return fail_at(lit.data(), "number out of range");
    return true;
  }

  // An array of exactly N numbers written tightly: `[`, the numbers with one comma between
  // them, `]` right after the last, no white space, each of at most seven digits before
  // and seven after the point, no exponent. Each is handed to take(i, scanned, literal) in
  // order, which keeps it or refuses it by giving false. The array is consumed only when
  // every number was taken; any other text, or a refusal, gives false with nothing
  // consumed, and the caller reads the value the general way, which then gives the value
  // or the error. Small fixed arrays such as beat positions and curve points are written
  // so, and read this way they skip the per-element record machinery.
  template <std::size_t N, class Take>
  [[gnu::always_inline]] bool take_tight_array(Take&& take) {
    static_assert(N > 0);
    if (depth_ + 1 > max_depth_ || p_ == end_ || *p_ != '[') return false;
    const char* p = p_ + 1;
    for (std::size_t i = 0; i < N; ++i) {
      codec::text::ScannedNumber n;
      if (std::size_t(end_ - p) < codec::text::kShortNumberReach ||
          !codec::text::scan_short_number_into(p, end_, n))
        return false;
      if (p[n.length] != (i + 1 < N ? ',' : ']')) return false;
      if (!take(i, std::as_const(n), std::string_view(p, n.length))) return false;
      p += n.length + 1;
    }
    p_ = p;
    last_start_ = p_;
    return true;
  }

  bool read_string(Cursor& c, std::string_view expected, std::string_view& out) override {
    last_start_ = p_;
    if (p_ == end_ || *p_ != '"') return type_error(c, expected);
    return string(out, scratch_);
  }

  bool read_object(Cursor& c, std::string_view expected,
                   codec::FnRef<bool(std::string_view, Cursor&)> fn) override {
    return object(c, expected, fn);
  }
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, codec::FnRef<bool(std::string_view, Cursor&)>>)
  bool read_object(Cursor& c, std::string_view expected, F&& fn) {
    return object(c, expected, fn);
  }
  // read_object for records: before scanning a key, checks in place whether it is the one
  // named by expect() (a field name, free of escapes), which it mostly is.
  template <class F, class G>
  bool read_object_expecting(Cursor& c, F&& fn, G&& expect) {
    last_start_ = p_;
    if (p_ == end_ || *p_ != '{') return type_error(c, "");
    if (depth_ + 1 > max_depth_) return fail("recursion limit exceeded");
    ++depth_;
    if (!members(fn, expect)) return false;
    --depth_;
    return true;
  }

  // read_object_expecting for a record whose files mostly hold its fields in their
  // declared order: members are matched against keys[0], keys[1], ... in place and read
  // through field<I> with no search; from the first member that is not the next field on,
  // the rest goes through fn and expect as in read_object_expecting.
  template <std::size_t N, class F, class FI, class G>
  bool read_record_in_order(Cursor& c, F&& fn, FI&& field, const std::array<codec::FieldKey, N>& keys,
                            G&& expect) {
    last_start_ = p_;
    if (p_ == end_ || *p_ != '{') return type_error(c, "");
    if (depth_ + 1 > max_depth_) return fail("recursion limit exceeded");
    ++depth_;
    ++p_;
    ws();
    if (p_ < end_ && *p_ == '}') {
      last_start_ = ++p_;
      --depth_;
      return true;
    }
    int state = kNextMember;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (void)((state = member_in_order<I>(keys[I], field), state == kNextMember) && ...);
    }(std::make_index_sequence<N>{});
    if (state == kFailed) return false;
    if (state != kObjectDone && !member_loop(fn, expect)) return false;
    --depth_;
    return true;
  }

  template <class F>
  bool object(Cursor& c, std::string_view expected, F& fn) {
    last_start_ = p_;
    if (p_ == end_ || *p_ != '{') return type_error(c, expected);
    if (depth_ + 1 > max_depth_) return syntax("recursion limit exceeded");
    ++depth_;
    if (!members(fn)) return false;
    --depth_;
    return true;
  }

  bool read_array(Cursor& c, std::string_view expected, codec::FnRef<bool(Cursor&)> fn) override {
    return array(c, expected, fn);
  }
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, codec::FnRef<bool(Cursor&)>>)
  bool read_array(Cursor& c, std::string_view expected, F&& fn) {
    return array(c, expected, fn);
  }
  template <class F>
  bool array(Cursor& c, std::string_view expected, F& fn) {
    last_start_ = p_;
    if (p_ == end_ || *p_ != '[') return type_error(c, expected);
    if (depth_ + 1 > max_depth_) return syntax("recursion limit exceeded");
    ++depth_;
    if (!elements(fn)) return false;
    --depth_;
    return true;
  }

  // A skipped or buffered level counts against the limit only when asked: normally the
  // limit bounds what is read into values, and kSkipDepth bounds the stack.
  bool enter_skipped() {
    if (skip_depth_ + 1 > kSkipDepth || (count_skipped_ && depth_ + skip_depth_ + 1 > max_depth_))
      return syntax("recursion limit exceeded");
    return true;
  }

  bool skip(Cursor& c) override {
    if (p_ == end_) return eof("EOF while parsing a value");
    switch (*p_) {
      case '{':
      case '[': {
        if (!enter_skipped()) return false;
        ++skip_depth_;
        const bool ok = *p_ == '{' ? members([&](std::string_view, Cursor& vc) { return skip(vc); })
                                   : elements([&](Cursor& ec) { return skip(ec); });
        --skip_depth_;
        return ok;
      }
      case '"': {
        std::string_view s;
        return string(s, scratch_);
      }
      case 't':
        return word("true");
      case 'f':
        return word("false");
      case 'n':
        return word("null");
      default: {
        std::string_view lit;
        codec::text::ScannedNumber n;
        return number(c, "", lit, n);
      }
    }
  }

  bool capture(Cursor& c, Value& out) override {
    if (p_ == end_) return eof("EOF while parsing a value");
    const auto [line, column] = lines_.locate(std::size_t(p_ - begin_));
    const char ch = *p_;
    switch (ch) {
      case '{':
      case '[': {
        if (!enter_skipped()) return false;
        ++skip_depth_;
        // The elements gather on a stack shared by every level and move into a vector of
        // their exact count when the container ends, so no vector holds spare room.
        bool ok;
        if (ch == '{') {
          const std::size_t base = held_members_.size();
          ok = members([&](std::string_view key, Cursor& vc) {
            Member m{std::string(key), {}};
            return charge_text(key.size()) && capture(vc, m.value) && hold(held_members_, std::move(m));
          });
          if (ok) out = Value(take_held<Value::Object>(held_members_, base));
          held_members_.resize(base);
        } else {
          const std::size_t base = held_values_.size();
          ok = elements([&](Cursor& ec) {
            Value v;
            return capture(ec, v) && hold(held_values_, std::move(v));
          });
          if (ok) out = Value(take_held<Value::Array>(held_values_, base));
          held_values_.resize(base);
        }
        --skip_depth_;
        if (!ok || !within_budget()) return false;
        break;
      }
      case '"': {
        std::string_view s;
        if (!string(s, scratch_) || !charge_text(s.size())) return false;
        out = Value(s);
        break;
      }
      case 't':
      case 'f':
        if (!word(ch == 't' ? "true" : "false")) return false;
        out = Value(ch == 't');
        break;
      case 'n':
        if (!word("null")) return false;
        out = Value();
        break;
      default: {
        std::string_view lit;
        codec::text::ScannedNumber n;
        if (!number(c, "", lit, n) || !charge_text(lit.size())) return false;
        out = Value::number(std::string(lit));
      }
    }
    out.line = line;
    out.column = column;
    return true;
  }

  bool type_error(Cursor& c, std::string_view expected) override {
    if (p_ == end_) return eof("EOF while parsing a value");
    const char* at = p_;
    std::string what;
    switch (*p_) {
      case '{':
        what = "map";
        break;
      case '[':
        what = "sequence";
        break;
      case 't':
      case 'f':
        if (!word(*p_ == 't' ? "true" : "false")) return false;
        what = *at == 't' ? "boolean `true`" : "boolean `false`";
        break;
      case 'n':
        if (!word("null")) return false;
        what = "null";
        break;
      case '"': {
        std::string_view s;
        if (!string(s, scratch_)) return false;
        what = codec::text::describe_string(s);
        break;
      }
      default: {
        std::string_view lit;
        codec::text::ScannedNumber n;
        if (!number(c, "", lit, n)) return false;
        if (beyond_f64(n, lit)) return fail_at(at, "number out of range");
        what = codec::text::describe_number(lit);
      }
    }
    return fail_at(at, fmt::format("invalid type: {}, expected {}", what, expected));
  }

  // Failures the record layer reports about a value: at the start of the value last read
  // (or just past the container last finished).
  bool fail(std::string message) override { return fail_at(last_start_, std::move(message)); }

  bool fail_at(const char* at, std::string message) {
    const auto [line, column] = lines_.locate(std::size_t(at - begin_));
    return set_error(std::move(message), line, column);
  }

 private:
  // What captured values may hold: a JSON text of empty arrays would otherwise take about
  // 25 times its size. The estimate counts what the allocator hands out (the elements, a
  // block header per heap block, the text of strings too long to stay inline, and the
  // shared stacks' capacity), so a document that would exceed it fails as soon as it does.
  static constexpr std::size_t kBlockHeader = 16;
  static constexpr std::size_t kInlineText = 15;  // longest string kept inside std::string

  std::size_t held_bytes() const {
    return held_ + held_values_.capacity() * sizeof(Value) + held_members_.capacity() * sizeof(Member);
  }
  bool within_budget() { return held_bytes() <= budget_ || syntax("document too large"); }
  bool charge_text(std::size_t size) {
    if (size <= kInlineText) return true;
    held_ += size + 1 + kBlockHeader;
    return within_budget();
  }
  // Pushes onto a shared stack, growing it by doubling only within the budget (the old and
  // the new storage live together while the elements move).
  template <class T>
  bool hold(std::vector<T>& stack, T&& item) {
    if (stack.size() == stack.capacity()) {
      const std::size_t grown = std::max<std::size_t>(64, 2 * stack.capacity());
      if (held_bytes() + grown * sizeof(T) > budget_) return syntax("document too large");
      stack.reserve(grown);
    }
    stack.push_back(std::move(item));
    return true;
  }
  // The elements from `base` on, moved into a container of their exact count.
  template <class C, class T>
  C take_held(std::vector<T>& stack, std::size_t base) {
    C out;
    const std::size_t n = stack.size() - base;
    if (n == 0) return out;
    out.reserve(n);
    for (std::size_t i = base; i < stack.size(); ++i) out.push_back(std::move(stack[i]));
    held_ += n * sizeof(T) + kBlockHeader;
    return out;
  }

  bool eof(std::string message) { return fail_at(end_, std::move(message)); }
  // Malformed text: where the scanner stands.
  bool syntax(std::string message) { return fail_at(p_, std::move(message)); }

  bool word(std::string_view w) {
    if (std::size_t(end_ - p_) < w.size()) return eof("EOF while parsing a value");
    if (std::memcmp(p_, w.data(), w.size()) != 0) return syntax("expected ident");
    p_ += w.size();
    return true;
  }

  [[gnu::noinline]] bool integer_failure(const codec::text::ScannedNumber& n, std::string_view lit,
                                         std::string_view expected) {
    if (beyond_f64(n, lit)) return fail_at(lit.data(), "number out of range");
    if (!n.integer)
      return fail_at(lit.data(), fmt::format("invalid type: floating point `{}`, expected {}",
                                             escaped_excerpt(lit), expected));
    return fail_at(lit.data(),
                   fmt::format("invalid value: integer `{}`, expected {}", escaped_excerpt(lit), expected));
  }

  // A number no 64-bit float can hold is out of range wherever it is read, before any
  // question of its type.
  static bool beyond_f64(const codec::text::ScannedNumber& n, std::string_view lit) {
    if (n.integer && !n.overflow) return false;
    double d;
    return !codec::text::number_to_f64(n, lit, d);
  }

  [[gnu::always_inline]] bool number(Cursor&, std::string_view expected, std::string_view& lit,
                                     codec::text::ScannedNumber& n) {
    last_start_ = p_;
    if (std::size_t(end_ - p_) < codec::text::kShortNumberReach ||
        !codec::text::scan_short_number_into(p_, end_, n)) [[unlikely]]
      scan_general(n);
    if (!n.ok) [[unlikely]]
      return not_a_number(expected);
    const char* after = p_ + n.length;
    // A number ends at white space or at the punctuation that may follow a value.
    if (after < end_ && !kNumberEnd[static_cast<unsigned char>(*after)]) [[unlikely]]
      return fail_at(p_, "invalid number");
    lit = std::string_view(p_, n.length);
    p_ = after;
    return true;
  }

  [[gnu::noinline]] void scan_general(codec::text::ScannedNumber& n) const {
    n = codec::text::scan_number(std::string_view(p_, std::size_t(end_ - p_)));
  }

  [[gnu::noinline]] bool not_a_number(std::string_view expected) {
    if (!expected.empty() && p_ < end_ &&
        (*p_ == '"' || *p_ == '[' || *p_ == '{' || *p_ == 't' || *p_ == 'f' || *p_ == 'n')) {
      Cursor c;
      return type_error(c, expected);
    }
    if (p_ == end_) return eof("EOF while parsing a value");
    return syntax(*p_ == '-' || (*p_ >= '0' && *p_ <= '9') ? "invalid number" : "expected value");
  }

  // A string at p_; the view points into the text when the string has no escapes, else
  // into buf.
  bool string(std::string_view& out, std::string& buf) {
    const char* start = ++p_;
    for (;;) {
      // Plain characters up to the closing quote, a backslash or a control character.
      // Eight bytes at a time: the first byte that is a quote, a backslash or below 0x20
      // (later flags may be false alarms from borrows, the first never is).
      constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
      while (end_ - p_ >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p_, 8);
        const std::uint64_t q = w ^ (ones * '"'), b = w ^ (ones * '\\');
        const std::uint64_t hit = ((q - ones) & ~q) | ((b - ones) & ~b) | ((w - ones * 0x20) & ~w);
        if (hit & highs) {
          p_ += __builtin_ctzll(hit & highs) / 8;
          break;
        }
        p_ += 8;
      }
      while (p_ < end_ && !kStringStop[static_cast<unsigned char>(*p_)]) ++p_;
      if (p_ == end_) return eof("EOF while parsing a string");
      if (*p_ == '"') {
        out = std::string_view(start, std::size_t(p_ - start));
        ++p_;
        return true;
      }
      if (*p_ == '\\') return escaped_string(start, out, buf);
      return syntax("control character (\\u0000-\\u001F) found while parsing a string");
    }
  }

  bool escaped_string(const char* start, std::string_view& out, std::string& buf) {
    buf.assign(start, std::size_t(p_ - start));
    while (p_ < end_) {
      const unsigned char ch = static_cast<unsigned char>(*p_);
      if (ch == '"') {
        ++p_;
        out = buf;
        return true;
      }
      if (ch < 0x20) return syntax("control character (\\u0000-\\u001F) found while parsing a string");
      if (ch != '\\') {
        buf += char(ch);
        ++p_;
        continue;
      }
      if (++p_ == end_) break;
      switch (*p_++) {
        case '"':
          buf += '"';
          break;
        case '\\':
          buf += '\\';
          break;
        case '/':
          buf += '/';
          break;
        case 'b':
          buf += '\b';
          break;
        case 'f':
          buf += '\f';
          break;
        case 'n':
          buf += '\n';
          break;
        case 'r':
          buf += '\r';
          break;
        case 't':
          buf += '\t';
          break;
        case 'u': {
          std::uint32_t cp = 0;
          if (!hex4(cp)) return false;
          if (cp >= 0xDC00 && cp <= 0xDFFF) return syntax("lone trailing surrogate in hex escape");
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u')
              return syntax("lone leading surrogate in hex escape");
            p_ += 2;
            std::uint32_t low = 0;
            if (!hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return syntax("lone leading surrogate in hex escape");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          append_utf8(buf, cp);
          break;
        }
        default:
          --p_;
          return syntax("invalid escape");
      }
    }
    return eof("EOF while parsing a string");
  }

  bool hex4(std::uint32_t& cp) {
    if (end_ - p_ < 4) return eof("EOF while parsing a string");
    cp = 0;
    for (int i = 0; i < 4; ++i) {
      const int d = codec::text::hex_digit(p_[i]);
      if (d < 0) return syntax("invalid escape");
      cp = cp * 16 + std::uint32_t(d);
    }
    p_ += 4;
    return true;
  }

  // Keys keep their own buffer per level, since a key is still named in messages after
  // the value under it (with strings and keys of its own) has been read.
  bool key(std::string_view& out) {
    if (key_bufs_.size() <= depth_ + skip_depth_) key_bufs_.resize(depth_ + skip_depth_ + 1);
    return string(out, key_bufs_[depth_ + skip_depth_]);
  }

  static const codec::FieldKey* no_expectation() { return nullptr; }

  // Whether the key at p_ (at its opening quote) is exactly e, escapes aside: a key
  // written with escapes is left to key() and the record's own search.
  [[gnu::always_inline]] bool key_here(const codec::FieldKey& e) const {
    const std::size_t n = e.name.size();
    if (std::size_t(end_ - p_) <= std::max<std::size_t>(n + 1, 16)) return slow_key_here(e);
    const std::uint64_t a = codec::text::swar::load8(p_ + 1), b = codec::text::swar::load8(p_ + 9);
    if ((((a ^ e.word[0]) & e.mask[0]) | ((b ^ e.word[1]) & e.mask[1])) != 0) return false;
    if (n > 16 && std::memcmp(p_ + 17, e.name.data() + 16, n - 16) != 0) return false;
    return p_[n + 1] == '"';
  }
  [[gnu::noinline]] bool slow_key_here(const codec::FieldKey& e) const {
    const std::size_t n = e.name.size();
    return std::size_t(end_ - p_) > n + 1 && p_[n + 1] == '"' && std::memcmp(p_ + 1, e.name.data(), n) == 0;
  }

  template <class F>
  static bool call_member(F& fn, std::string_view k, Cursor& vc, int known) {
    if constexpr (requires { fn(k, vc, known); })
      return fn(k, vc, known);
    else
      return fn(k, vc);
  }

  template <class F, class G = const codec::FieldKey* (*)()>
  bool members(F&& fn, G&& expect = no_expectation) {
    ++p_;
    ws();
    if (p_ < end_ && *p_ == '}') {
      last_start_ = ++p_;
      return true;
    }
    return member_loop(fn, expect);
  }

  // The members from a key on (p_ at where the key should start).
  template <class F, class G>
  bool member_loop(F& fn, G& expect) {
    for (;;) {
      if (p_ == end_) return eof("EOF while parsing an object");
      if (*p_ != '"') return syntax("key must be a string");
      std::string_view k;
      int known = -1;
      const codec::FieldKey* e = expect();
      if (e != nullptr && key_here(*e)) {
        k = std::string_view(p_ + 1, e->name.size());
        p_ += e->name.size() + 2;
        known = e->index;
      } else if (!key(k)) {
        return false;
      }
      if (!colon()) return false;
      Cursor vc;
      if (!call_member(fn, k, vc, known)) return false;
      const int next = after_member();
      if (next != kNextMember) return next == kObjectDone;
    }
  }

  // The text between a key and its value.
  [[gnu::always_inline]] bool colon() {
    ws();
    if (p_ == end_) return eof("EOF while parsing an object");
    if (*p_ != ':') return syntax("expected `:`");
    ++p_;
    ws();
    last_start_ = p_;
    return true;
  }

  static constexpr int kFailed = -1, kNextMember = 0, kObjectDone = 1, kNotInOrder = 2;
  // The text after a member's value: the next key's start, the end of the object, or an
  // error.
  [[gnu::always_inline]] int after_member() {
    ws();
    if (p_ == end_) return eof("EOF while parsing an object"), kFailed;
    if (*p_ == '}') {
      last_start_ = ++p_;
      return kObjectDone;
    }
    if (*p_ != ',') return syntax("expected `,` or `}`"), kFailed;
    ++p_;
    ws();
    if (p_ < end_ && *p_ == '}') return syntax("trailing comma"), kFailed;
    return kNextMember;
  }

  // Member I of a record whose members have so far come in field order, if its key is
  // next: kNotInOrder (nothing consumed) when it is not.
  template <std::size_t I, class FI>
  [[gnu::always_inline]] int member_in_order(const codec::FieldKey& key, FI& field) {
    if (p_ == end_ || *p_ != '"' || !key_here(key)) return kNotInOrder;
    const std::string_view k(p_ + 1, key.name.size());
    p_ += key.name.size() + 2;
    if (!colon()) return kFailed;
    Cursor vc;
    if (!field.template operator()<I>(k, vc)) return kFailed;
    return after_member();
  }

  template <class F>
  bool elements(F&& fn) {
    ++p_;
    ws();
    if (p_ < end_ && *p_ == ']') {
      last_start_ = ++p_;
      return true;
    }
    for (;;) {
      last_start_ = p_;
      Cursor ec;
      if (!fn(ec)) return false;
      ws();
      if (p_ == end_) return eof("EOF while parsing a list");
      if (*p_ == ']') {
        last_start_ = ++p_;
        return true;
      }
      if (*p_ != ',') return syntax("expected `,` or `]`");
      ++p_;
      ws();
      if (p_ < end_ && *p_ == ']') return syntax("trailing comma");
    }
  }

  const char* begin_;
  const char* p_;
  const char* end_;
  const char* last_start_;
  codec::text::LineCounter lines_;
  std::string scratch_;
  std::deque<std::string> key_bufs_;  // grows without moving the buffers of outer levels
  unsigned depth_ = 0;
  unsigned skip_depth_ = 0;
  unsigned max_depth_;
  bool count_skipped_;
  std::size_t budget_;
  std::size_t held_ = 0;              // bytes of the captured containers and long strings
  std::vector<Value> held_values_;    // the elements of the arrays being captured
  std::vector<Member> held_members_;  // the members of the objects being captured
  bool direct_rest_ = true;
  bool direct_used_ = false;
  std::size_t direct_uncharged_ = 0;
};

}  // namespace support::json::detail
