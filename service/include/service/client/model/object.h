#pragma once
// The two ways a service record points elsewhere: an object of the service by its id, and a
// file of the service by its URL. Both travel as the bare value (an integer, a string);
// fetching what they name is the object cache's and the file cache's work.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <asio/awaitable.hpp>

#include "support/codec/codec.h"
#include "support/error.h"

namespace framework {
struct Image;
}
namespace tarvo::http {
class RequestBuilder;
}

namespace tarvo::client {

class DiskCache;

template <class T>
struct ObjectRef {
  std::int32_t id = 0;

  friend bool operator==(const ObjectRef&, const ObjectRef&) = default;
};

// Downloading and caching are in service/client/remote_file.h.
struct RemoteFile {
  std::string url;

  // The GET of `url` on a client of its own, through the gateway when that is on, with the
  // bearer token on the API origin alone. Never fails here: an error waits in the builder.
  static http::RequestBuilder request(std::string_view url);
  // The bytes: from the disk cache, else downloaded and stored under `url`.
  asio::awaitable<support::Result<std::shared_ptr<const std::string>>> fetch() const;
  asio::awaitable<support::Result<std::shared_ptr<const std::string>>> fetch(const DiskCache& cache) const;
  // The same, at most `cap` bytes whether cached or downloaded; a larger file fails with
  // ErrorKind::TooLarge.
  asio::awaitable<support::Result<std::shared_ptr<const std::string>>> fetch(std::size_t cap) const;
  asio::awaitable<support::Result<std::shared_ptr<const std::string>>> fetch(const DiskCache& cache,
                                                                             std::size_t cap) const;
  // The file decoded as a picture, its format taken from the bytes.
  asio::awaitable<support::Result<framework::Image>> load_image() const;
  asio::awaitable<support::Result<framework::Image>> load_image(const DiskCache& cache) const;
  // A small form from the hosts that make one, else the picture itself.
  asio::awaitable<support::Result<framework::Image>> load_thumbnail() const;
  asio::awaitable<support::Result<framework::Image>> load_thumbnail(const DiskCache& cache) const;
  // The URL load_thumbnail asks for.
  std::string thumbnail_url() const;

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
