// Strict YAML reading into the same records as JSON (see support/record.h), over libyaml's
// event parser.
//
// Rules: at most one document; no document at all (or an empty document) reads as an
// empty mapping, so a record takes its defaults; keys of a mapping may not repeat
// ("duplicate field `k`"); a value of the wrong kind is an error; null (empty, ~, null,
// Null, NULL) means absent for optional values; a text takes any scalar as written;
// booleans are true/True/TRUE/false/False/FALSE unquoted; numbers are unquoted YAML
// numbers. Anchors and aliases are resolved, with caps on the expanded node count, text
// and depth. Errors end with "at line L column C".
#pragma once

#include <memory>
#include <string_view>

#include "support/codec/codec.h"
#include "support/error.h"

namespace support::yaml {

struct ReadOptions {
  unsigned max_depth = 128;          // nesting of sequences and mappings, aliases expanded
  std::size_t max_nodes = 100'000;   // nodes after expanding every alias
  std::size_t max_bytes = 16 << 20;  // scalar text after expanding every alias (at least the input's size)
};

namespace detail {

class Document {
 public:
  Document(std::string_view text, const ReadOptions& options);
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  bool run(codec::FnRef<bool(codec::Source&, codec::Cursor&)> fn);
  Error error() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace detail

template <class T>
Result<T> read(std::string_view text, const ReadOptions& options = {}) {
  T out{};
  detail::Document doc(text, options);
  if (!doc.run([&](codec::Source& s, codec::Cursor& c) { return codec::read(s, c, out); }))
    return std::unexpected(doc.error());
  return out;
}

}  // namespace support::yaml
