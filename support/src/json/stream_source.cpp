// The JSON text reader: simdjson On-Demand finds the structure (and checks UTF-8 over the
// whole text); this file adds the strict rules on top and walks straight into the records.
#include <simdjson.h>

#include <fmt/format.h>

#include "codec/text.h"
#include "json/value_source.h"
#include "support/json/read.h"

namespace support::json {

namespace od = simdjson::ondemand;
namespace text = codec::text;
using codec::Cursor;
using codec::Kind;

namespace {

// Nesting allowed inside skipped values, which the depth limit does not cover; it only
// keeps the stack bounded.
constexpr unsigned kSkipDepth = 1024;

bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Only white space may follow a scalar token up to the next structural character.
bool only_ws(std::string_view rest) {
  // An empty rest passes, so a token that ends exactly where the text ends is accepted.
  for (char c : rest)
    if (!is_ws(c)) return false;
  return true;
}

// The views returned refer to string literals or to simdjson's own static messages, so they stay
// valid after the parser is gone. Codes without a case of their own fall through to simdjson's
// wording.
std::string_view error_text(simdjson::error_code e) {
  switch (e) {
    case simdjson::TAPE_ERROR: return "malformed JSON";
    case simdjson::INCOMPLETE_ARRAY_OR_OBJECT: return "EOF while parsing a list or an object";
    case simdjson::STRING_ERROR: return "invalid escape in string";
    case simdjson::UNCLOSED_STRING: return "EOF while parsing a string";
    case simdjson::UTF8_ERROR: return "invalid UTF-8";
    case simdjson::UNESCAPED_CHARS: return "control character (\\u0000-\\u001F) found while parsing a string";
    case simdjson::EMPTY: return "EOF while parsing a value";
    case simdjson::NUMBER_ERROR: return "invalid number";
    case simdjson::DEPTH_ERROR: return "recursion limit exceeded";
    case simdjson::T_ATOM_ERROR:
    case simdjson::F_ATOM_ERROR:
    case simdjson::N_ATOM_ERROR: return "expected ident";
    case simdjson::CAPACITY: return "document too large";
    default: return simdjson::error_message(e);
  }
}

// Reuses one parser per thread for ordinary documents; large ones get their own so the
// thread does not keep their buffers.
constexpr std::size_t kKeepParserBelow = 1 << 20;
// A simdjson parser serves one document at a time: iterating over a new text invalidates the
// document before it. The busy flag therefore sends a read started inside another read's callback
// on the same thread to a parser of its own.
thread_local od::parser t_parser;
thread_local bool t_parser_busy = false;

}  // namespace

// Walks the document forward once, handing each member or element to a callback through a cursor
// that holds an od::value. Before a value is read, start() puts pos_ on it, and fail() turns pos_
// into a line and column, so each step that wants an error elsewhere must move pos_ first.
class StreamSource final : public codec::Source {
 public:
  StreamSource(std::string_view text, unsigned max_depth)
      : text_(text), lines_(text), pos_(text.data()), max_depth_(max_depth) {}

  // Filled by run() after construction. The values inside the cursors refer back to this document
  // and its parser, so both must stay in place while reading goes on.
  od::document doc;

  // Judges by the first character alone and consumes nothing. A token such as `nul` is reported as
  // null here and fails only when it is read.
  bool kind(Cursor& c, Kind& out) override {
    const char ch = start(c);
    switch (ch) {
      case '{': out = Kind::object; return true;
      case '[': out = Kind::array; return true;
      case '"': out = Kind::string; return true;
      case 't':
      case 'f': out = Kind::boolean; return true;
      case 'n': out = Kind::null; return true;
      default:
        if (ch == '-' || (ch >= '0' && ch <= '9')) {
          out = Kind::number;
          return true;
        }
        return fail("expected value");
    }
  }

  // When the value is not null this still returns true and leaves it unread, so the caller can go
  // on to read it through the same cursor. False means a broken token that began with `n`.
  bool take_null(Cursor& c, bool& was_null) override {
    was_null = false;
    if (start(c) != 'n') return true;
    if (!atom(c, "null")) return false;
    was_null = true;
    return true;
  }

  // The result is stored before the whole word is checked, so it counts only when the call returns
  // true.
  bool read_bool(Cursor& c, std::string_view expected, bool& out) override {
    const char ch = start(c);
    if (ch == 't') {
      out = true;
      return atom(c, "true");
    }
    if (ch == 'f') {
      out = false;
      return atom(c, "false");
    }
    return type_error(c, expected);
  }

  // Two different failures can follow a well-formed number: a literal not in integer form is a
  // type error, while one in integer form that parse_integer cannot store is a value error.
  bool read_integer(Cursor& c, std::string_view expected, codec::Integer& out) override {
    std::string_view lit;
    bool integer;
    if (!number(c, expected, lit, integer)) return false;
    if (!integer) return fail(fmt::format("invalid type: floating point `{}`, expected {}", lit, expected));
    if (!text::parse_integer(lit, out))
      return fail(fmt::format("invalid value: integer `{}`, expected {}", lit, expected));
    return true;
  }

  bool read_f64(Cursor& c, std::string_view expected, double& out) override {
    std::string_view lit;
    bool integer;
    if (!number(c, expected, lit, integer)) return false;
    if (!text::parse_f64(lit, out)) return fail("number out of range");
    return true;
  }

  // The literal is parsed as a float from its text; reading a double and narrowing it could round
  // twice.
  bool read_f32(Cursor& c, std::string_view expected, float& out) override {
    std::string_view lit;
    bool integer;
    if (!number(c, expected, lit, integer)) return false;
    if (!text::parse_f32(lit, out)) return fail("number out of range");
    return true;
  }

  // The view in `out` points at simdjson's unescaped copy in the parser's buffer, so a caller that
  // keeps the string beyond the read must copy it.
  bool read_string(Cursor& c, std::string_view expected, std::string_view& out) override {
    if (start(c) != '"') return type_error(c, expected);
    return string(c, out);
  }

  bool read_object(Cursor& c, std::string_view expected,
                   codec::FnRef<bool(std::string_view, Cursor&)> fn) override {
    if (start(c) != '{') return type_error(c, expected);
    // The check comes before the walk, while pos_ is still on the opening bracket, so the error
    // names the container that goes too deep. With max_depth_ 1, `[[1]]` enters the outer array (0
    // + 1) and refuses the inner one (1 + 1 > 1).
    if (depth_ + 1 > max_depth_) return fail("recursion limit exceeded");
    ++depth_;
    if (!members(c, fn)) return false;
    --depth_;
    return true;
  }

  bool read_array(Cursor& c, std::string_view expected, codec::FnRef<bool(Cursor&)> fn) override {
    if (start(c) != '[') return type_error(c, expected);
    if (depth_ + 1 > max_depth_) return fail("recursion limit exceeded");
    ++depth_;
    if (!elements(c, fn)) return false;
    --depth_;
    return true;
  }

  // Visits the whole value instead of letting simdjson step over it, so that strings, numbers and
  // words inside ignored members still meet the strict rules.
  bool skip(Cursor& c) override {
    const char ch = start(c);
    switch (ch) {
      case '{':
      case '[': {
        // Counted apart from depth_ and shared with capture(). The check lets 1024 nested
        // containers in and refuses the 1025th.
        if (skip_depth_ + 1 > kSkipDepth) return fail("recursion limit exceeded");
        ++skip_depth_;
        const bool ok = ch == '{' ? members(c, [&](std::string_view, Cursor& vc) { return skip(vc); })
                                  : elements(c, [&](Cursor& ec) { return skip(ec); });
        --skip_depth_;
        return ok;
      }
      case '"': {
        std::string_view s;
        return string(c, s);
      }
      case 't': return atom(c, "true");
      case 'f': return atom(c, "false");
      case 'n': return atom(c, "null");
      default: {
        // An empty `expected` tells number() that no type was asked for, so a bad token becomes a
        // syntax error and not a type error.
        std::string_view lit;
        bool integer;
        return number(c, "", lit, integer);
      }
    }
  }

  // Builds an owned tree that no longer depends on the parser. Members are appended in text order,
  // and repeated keys are all kept.
  bool capture(Cursor& c, Value& out) override {
    const char ch = start(c);
    // Taken now because walking a container moves pos_ away from its opening bracket.
    const auto [line, column] = lines_.locate(std::size_t(pos_ - text_.data()));
    switch (ch) {
      case '{': {
        if (skip_depth_ + 1 > kSkipDepth) return fail("recursion limit exceeded");
        ++skip_depth_;
        Value::Object obj;
        const bool ok = members(c, [&](std::string_view key, Cursor& vc) {
          // The key is copied because its view lies in the parser's buffer. The nested capture
          // fills containers of its own, so the reference to obj.back().value holds until it
          // returns.
          obj.push_back({std::string(key), {}});
          return capture(vc, obj.back().value);
        });
        --skip_depth_;
        if (!ok) return false;
        out = Value(std::move(obj));
        break;
      }
      case '[': {
        if (skip_depth_ + 1 > kSkipDepth) return fail("recursion limit exceeded");
        ++skip_depth_;
        Value::Array arr;
        const bool ok = elements(c, [&](Cursor& ec) { return capture(ec, arr.emplace_back()); });
        --skip_depth_;
        if (!ok) return false;
        out = Value(std::move(arr));
        break;
      }
      case '"': {
        std::string_view s;
        if (!string(c, s)) return false;
        out = Value(s);
        break;
      }
      case 't':
      case 'f':
        if (!atom(c, ch == 't' ? "true" : "false")) return false;
        out = Value(ch == 't');
        break;
      case 'n':
        if (!atom(c, "null")) return false;
        out = Value();
        break;
      default: {
        std::string_view lit;
        bool integer;
        if (!number(c, "", lit, integer)) return false;
        // Keeps the literal's text, so digits that a double could not hold are not lost.
        out = Value::number(std::string(lit));
      }
    }
    // Set last, because each case above replaces `out` as a whole, its line and column included.
    out.line = line;
    out.column = column;
    return true;
  }

  // Scalars are checked in full before they are named, so malformed text is reported as such:
  // `tru` where a string is expected gives "expected ident", not a type error. Objects and arrays
  // are named from their bracket without being walked.
  bool type_error(Cursor& c, std::string_view expected) override {
    const char ch = start(c);
    std::string what;
    switch (ch) {
      case '{': what = "map"; break;
      case '[': what = "sequence"; break;
      case 't':
      case 'f':
        if (!atom(c, ch == 't' ? "true" : "false")) return false;
        what = ch == 't' ? "boolean `true`" : "boolean `false`";
        break;
      case 'n':
        if (!atom(c, "null")) return false;
        what = "null";
        break;
      case '"': {
        const char* at = pos_;
        std::string_view s;
        if (!string(c, s)) return false;
        what = text::describe_string(s);
        pos_ = at;
        break;
      }
      default: {
        std::string_view lit;
        bool integer;
        if (!number(c, "", lit, integer)) return false;
        what = text::describe_number(lit);
      }
    }
    return fail(fmt::format("invalid type: {}, expected {}", what, expected));
  }

  bool fail(std::string message) override {
    const auto [line, column] = lines_.locate(std::size_t(pos_ - text_.data()));
    return set_error(std::move(message), line, column);
  }

  // For errors met while walking containers. simdjson's own location is preferred, but only if it
  // lies within the text; failing that, text that was cut short is reported at its end, and other
  // errors stay at the last pos_.
  bool fail_simdjson(simdjson::error_code e) {
    auto loc = doc.current_location();
    if (!loc.error() && loc.value() >= text_.data() && loc.value() <= text_.data() + text_.size())
      pos_ = loc.value();
    else if (e == simdjson::INCOMPLETE_ARRAY_OR_OBJECT || e == simdjson::UNCLOSED_STRING)
      pos_ = text_.data() + text_.size();
    return fail(std::string(error_text(e)));
  }

  // Moves pos_ beyond the container just walked, so that an error the caller raises afterwards is
  // not placed on its last member. If simdjson has no location, as at the end of the text, pos_
  // stays. The constant true lets members() and elements() return it directly.
  bool at_end_position() {
    auto loc = doc.current_location();
    if (!loc.error()) pos_ = loc.value();
    return true;
  }

  const char* pos() const { return pos_; }
  void set_pos(const char* p) { pos_ = p; }

 private:
  // Valid only for cursors filled by members(), elements() or run(), which construct an od::value
  // in the raw storage.
  static od::value& val(Cursor& c) { return c.as<od::value>(); }

  // Remembers where the value begins, for messages; returns its first character.
  char start(Cursor& c) {
    // This only peeks: the token starts at the value and runs on through any white space to the
    // next token, and the value can still be read afterwards.
    const std::string_view tok = val(c).raw_json_token();
    pos_ = tok.data();
    return tok.empty() ? '\0' : tok[0];
  }

  // Compares the prefix and then the remainder, so `true ` passes and `truex` fails. The value is
  // not consumed; simdjson steps over an unread value when the enclosing loop advances.
  bool atom(Cursor& c, std::string_view word) {
    const std::string_view tok = val(c).raw_json_token();
    if (tok.substr(0, word.size()) != word || !only_ws(tok.substr(word.size()))) return fail("expected ident");
    return true;
  }

  bool number(Cursor& c, std::string_view expected, std::string_view& lit, bool& integer) {
    const std::string_view tok = val(c).raw_json_token();
    const auto t = text::scan_json_number(tok);
    if (!t.ok) {
      // Something that is valid JSON but not a number becomes a type error when the caller named a
      // type. type_error() calls back with an empty `expected`, which keeps the two from recursing
      // into each other.
      if (!expected.empty() && !tok.empty() && (tok[0] == '"' || tok[0] == '[' || tok[0] == '{' ||
                                                 tok[0] == 't' || tok[0] == 'f' || tok[0] == 'n'))
        return type_error(c, expected);
      return fail(tok.empty() || !(tok[0] == '-' || (tok[0] >= '0' && tok[0] <= '9')) ? "expected value"
                                                                                    : "invalid number");
    }
    // The scan stops at the first character that cannot continue the number. For `12x` it takes
    // `12`, and the `x` left over makes the whole token invalid.
    if (!only_ws(tok.substr(t.length))) return fail("invalid number");
    lit = tok.substr(0, t.length);
    integer = t.integer;
    return true;
  }

  // The raw string must hold no control characters; simdjson checks escapes and UTF-8.
  bool raw_string_ok(const char* q) {
    const char* end = text_.data() + text_.size();
    for (const char* p = q + 1; p < end; ++p) {
      const unsigned char ch = static_cast<unsigned char>(*p);
      if (ch == '"') return true;
      if (ch == '\\') {
        // Steps over the escaped character too, so that `\"` does not end the string.
        ++p;
        continue;
      }
      if (ch < 0x20) {
        pos_ = p;
        return fail(std::string(error_text(simdjson::UNESCAPED_CHARS)));
      }
    }
    pos_ = end;
    return fail(std::string(error_text(simdjson::UNCLOSED_STRING)));
  }

  // Relies on pos_ being on the opening quote, where start() leaves it. get_string() consumes the
  // value, so this may run only once for a cursor.
  bool string(Cursor& c, std::string_view& out) {
    if (!raw_string_ok(pos_)) return false;
    if (auto e = val(c).get_string().get(out)) return fail(std::string(error_text(e)));
    return true;
  }

  // Shared by read_object(), skip() and capture(). Each member gets a fresh cursor that lives only
  // for its callback; a callback that returns false ends the walk, and the error it recorded is
  // kept.
  bool members(Cursor& c, codec::FnRef<bool(std::string_view, Cursor&)> fn) {
    od::object obj;
    if (auto e = val(c).get_object().get(obj)) return fail_simdjson(e);
    for (auto fr : obj) {
      od::field f;
      if (auto e = std::move(fr).get(f)) return fail_simdjson(e);
      // The raw key starts just after its quote, so one step back reaches the quote that
      // raw_string_ok() needs. In `{"ab":1}` the raw key is at offset 2 and `kq` at offset 1.
      const char* kq = reinterpret_cast<const char*>(f.key().raw()) - 1;
      pos_ = kq;
      if (!raw_string_ok(kq)) return false;
      std::string_view key;
      if (auto e = f.unescaped_key().get(key)) return fail(std::string(error_text(e)));
      Cursor vc;
      new (vc.raw) od::value(f.value());
      if (!fn(key, vc)) return false;
    }
    return at_end_position();
  }

  bool elements(Cursor& c, codec::FnRef<bool(Cursor&)> fn) {
    od::array arr;
    if (auto e = val(c).get_array().get(arr)) return fail_simdjson(e);
    for (auto er : arr) {
      od::value v;
      // Errors between elements, such as a missing comma, arrive through the loop's result and not
      // through the call that opened the array.
      if (auto e = std::move(er).get(v)) return fail_simdjson(e);
      Cursor ec;
      new (ec.raw) od::value(v);
      if (!fn(ec)) return false;
    }
    return at_end_position();
  }

  std::string_view text_;
  text::LineCounter lines_;
  // Where the next error will be placed. It points into text_, which is the padded copy, never
  // into the caller's text.
  const char* pos_;
  unsigned depth_ = 0;
  unsigned skip_depth_ = 0;
  unsigned max_depth_;
};

namespace {

// Where the text stops being what simdjson's first pass accepted, for its early errors.
std::size_t early_error_offset(std::string_view t, simdjson::error_code e) {
  if (e == simdjson::UTF8_ERROR) {
    const auto at = text::invalid_utf8_at(t);
    return at == text::npos ? 0 : at;
  }
  if (e == simdjson::UNESCAPED_CHARS || e == simdjson::UNCLOSED_STRING) {
    // Follows the quotes from the start. With a raw newline after `["a` the result is offset 3,
    // the newline itself; if the text simply ends there, the loop runs out and the result is its
    // size, also 3.
    bool in = false;
    for (std::size_t i = 0; i < t.size(); ++i) {
      const unsigned char ch = static_cast<unsigned char>(t[i]);
      if (in) {
        if (ch == '\\') ++i;
        else if (ch == '"') in = false;
        else if (ch < 0x20) return i;
      } else if (ch == '"') {
        in = true;
      }
    }
    return t.size();
  }
  if (e == simdjson::EMPTY) return t.size();
  return 0;
}

}  // namespace

// Holds what one run() needs to keep alive: the padded text, the parser and the source reading
// from them. `text` is only a view, so the caller's text must outlive the run.
struct detail::Document::Impl {
  std::string_view text;
  ReadOptions options;
  simdjson::padded_string padded;
  std::unique_ptr<od::parser> own_parser;
  bool leased = false;
  std::unique_ptr<StreamSource> stream;
  std::unique_ptr<ValueSource> values;
  // The value source keeps a pointer to this, so it must live as long as the read.
  Value scalar;
  std::string message;
  std::uint32_t line = 0, column = 0;
  bool failed = false;

  // The stream's document refers to the parser, so it goes first; only then may the thread's
  // parser be offered to the next read.
  ~Impl() {
    stream.reset();
    if (leased) t_parser_busy = false;
  }

  // For failures before a StreamSource is in use; the offset counts from the start of the caller's
  // text.
  bool early(std::string msg, std::size_t offset) {
    text::LineCounter lc(text);
    std::tie(line, column) = lc.locate(offset);
    message = std::move(msg);
    failed = true;
    return false;
  }
  bool from(const codec::Source& s) {
    message = s.error_message();
    line = s.error_line();
    column = s.error_column();
    failed = true;
    return false;
  }
};

detail::Document::Document(std::string_view text, const ReadOptions& options) : impl_(std::make_unique<Impl>()) {
  impl_->text = text;
  impl_->options = options;
}
detail::Document::~Document() = default;

// Sends a lone scalar through the DOM parser and a ValueSource, and an object or array through a
// StreamSource. Either way `fn` gets a source and a cursor on the root, and a failure is copied
// into Impl for error().
bool detail::Document::run(codec::FnRef<bool(codec::Source&, codec::Cursor&)> fn) {
  Impl& d = *impl_;
  const std::string_view t = d.text;
  // A byte order mark is not JSON white space, so it is refused here, before simdjson sees the
  // text.
  if (t.size() >= 3 && t.substr(0, 3) == "\xEF\xBB\xBF") return d.early("expected value", 0);
  std::size_t first = 0;
  while (first < t.size() && is_ws(t[first])) ++first;
  if (first == t.size()) return d.early("EOF while parsing a value", t.size());

  if (t[first] != '{' && t[first] != '[') {
    // A lone scalar: small by nature, so read it through a generic value.
    simdjson::dom::parser dp;
    simdjson::dom::element el;
    if (auto e = dp.parse(t.data(), t.size()).get(el)) {
      if (e == simdjson::UTF8_ERROR || e == simdjson::UNESCAPED_CHARS || e == simdjson::UNCLOSED_STRING)
        return d.early(std::string(error_text(e)), early_error_offset(t, e));
      // Tell trailing text from a malformed scalar.
      const auto tok = text::scan_json_number(t.substr(first));
      // For `1 2` the scan takes one character and the rest is not blank, so the error is
      // "trailing characters" at offset 1.
      if (tok.ok && !only_ws(t.substr(first + tok.length))) return d.early("trailing characters", first + tok.length);
      return d.early(std::string(error_text(e)), first);
    }
    text::LineCounter lc(t);
    std::tie(d.scalar.line, d.scalar.column) = lc.locate(first);
    switch (el.type()) {
      // A default Value is already null.
      case simdjson::dom::element_type::NULL_VALUE: break;
      case simdjson::dom::element_type::BOOL: d.scalar = Value(bool(el.get_bool())); break;
      case simdjson::dom::element_type::STRING: d.scalar = Value(std::string_view(el.get_string())); break;
      default: {
        std::size_t end = first;
        while (end < t.size() && !is_ws(t[end])) ++end;
        // The first character ruled out containers, so only numbers get here. The parse has
        // accepted the text, so the literal runs up to the next white space or the end.
        d.scalar = Value::number(std::string(t.substr(first, end - first)));
      }
    }
    // Assigning a new Value replaced the line and column as well, so they are set again.
    std::tie(d.scalar.line, d.scalar.column) = lc.locate(first);
    d.values = std::make_unique<ValueSource>(d.options.max_depth);
    codec::Cursor c;
    ValueSource::point(c, d.scalar);
    if (!fn(*d.values, c)) return d.from(*d.values);
    return true;
  }

  // simdjson reads in blocks that may run past the last byte, so it needs a copy with padding
  // behind it.
  d.padded = simdjson::padded_string(t.data(), t.size());
  od::parser* parser;
  // A text of 1,048,575 bytes may still borrow the thread's parser; one byte more and it gets its
  // own.
  if (t.size() < kKeepParserBelow && !t_parser_busy) {
    t_parser_busy = true;
    d.leased = true;
    parser = &t_parser;
  } else {
    d.own_parser = std::make_unique<od::parser>();
    parser = d.own_parser.get();
  }
  // Every position simdjson hands out points into the padded copy.
  d.stream = std::make_unique<StreamSource>(std::string_view(d.padded.data(), d.padded.size()), d.options.max_depth);
  StreamSource& s = *d.stream;
  // The first pass covers the whole text here, before any value is read. The padded copy holds the
  // same bytes, so an offset found in `t` fits both.
  if (auto e = parser->iterate(d.padded).get(s.doc)) return d.early(std::string(error_text(e)), early_error_offset(t, e));
  od::value root;
  if (auto e = s.doc.get_value().get(root)) {
    s.fail_simdjson(e);
    return d.from(s);
  }
  codec::Cursor c;
  new (c.raw) od::value(root);
  if (!fn(s, c)) return d.from(s);
  // Past the last token the location is out of bounds; anything else is trailing text.
  auto loc = s.doc.current_location();
  if (loc.error() != simdjson::OUT_OF_BOUNDS) {
    if (!loc.error()) s.set_pos(loc.value());
    s.fail("trailing characters");
    return d.from(s);
  }
  return true;
}

Error detail::Document::error() const {
  if (impl_->line == 0) return Error(impl_->message, ErrorKind::InvalidData);
  return Error(fmt::format("{} at line {} column {}", impl_->message, impl_->line, impl_->column),
               ErrorKind::InvalidData);
}

Result<Value> read_value(std::string_view text, const ReadOptions& options) {
  return read<Value>(text, options);
}

}  // namespace support::json
