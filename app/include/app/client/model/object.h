#pragma once
// The two ways a service record points elsewhere: an object of the service by its id, and a
// file of the service by its URL. Both travel as the bare value (an integer, a string);
// fetching what they name is the object cache's and the file cache's work.

#include <cstdint>
#include <string>

#include "support/codec/codec.h"

namespace tarvo::client {

template <class T>
struct ObjectRef {
  std::int32_t id = 0;

  friend bool operator==(const ObjectRef&, const ObjectRef&) = default;
};

struct RemoteFile {
  std::string url;

  friend bool operator==(const RemoteFile&, const RemoteFile&) = default;
};

}  // namespace tarvo::client

template <class T>
struct support::codec::Codec<tarvo::client::ObjectRef<T>> {
  template <class S>
  static bool read(S& s, Cursor& c, tarvo::client::ObjectRef<T>& out) {
    return read_as<std::int32_t>(s, c, out.id);
  }
  static void write(Sink& k, const tarvo::client::ObjectRef<T>& v) { k.integer(v.id); }
};

template <>
struct support::codec::Codec<tarvo::client::RemoteFile> {
  template <class S>
  static bool read(S& s, Cursor& c, tarvo::client::RemoteFile& out) {
    return read_as<std::string>(s, c, out.url);
  }
  static void write(Sink& k, const tarvo::client::RemoteFile& v) { k.string(v.url); }
};
