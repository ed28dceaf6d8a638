#pragma once
// Every file the game keeps lies below one folder, the data root. Folders below it are
// asked for by their path relative to it and made on first use; paths are always joined
// with "/", whatever separator the root itself uses.

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "support/error.h"

namespace tarvo {

class DataRoot {
 public:
  // Stored once by process start, before the first folder is asked for. Without it the
  // working folder is used, written ".".
  void set(std::string root);
  // The stored root; nothing while none is (the working folder).
  std::optional<std::string> get() const;

  // The root, "/" and `relative`: returned as it is when anything exists there (a plain
  // file too), else made with every missing parent. The system's error is passed on as it
  // is; callers add their context.
  support::Result<std::string> ensure_dir(std::string_view relative) const;

  support::Result<std::string> data_dir() const { return ensure_dir("data"); }
  support::Result<std::string> charts_dir() const { return ensure_dir("data/charts"); }
  support::Result<std::string> custom_charts_dir() const { return ensure_dir("data/charts/custom"); }
  support::Result<std::string> downloaded_charts_dir() const { return ensure_dir("data/charts/download"); }
  support::Result<std::string> collections_dir() const { return ensure_dir("data/collections"); }
  support::Result<std::string> respack_dir() const { return ensure_dir("data/respack"); }
  support::Result<std::string> cache_dir() const { return ensure_dir("cache"); }
  // cache_dir() followed by "/image", made as ensure_dir makes its folders.
  support::Result<std::string> image_cache_dir() const;
  // cache_dir() followed by "/http-cache", or "./http-cache" when the cache folder cannot
  // be made. Fixed at the first call, whichever thread makes it; not made here (the HTTP
  // cache makes it).
  const std::string& http_cache_dir() const;
  // The downloaded bold font: data_dir() followed by "/bold.ttf". The folder is made; the
  // file need not exist.
  support::Result<std::string> bold_font_path() const;

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> root_;
  mutable std::once_flag http_once_;
  mutable std::string http_cache_;
};

// The process-wide data root.
DataRoot& data_root();

inline support::Result<std::string> ensure_dir(std::string_view relative) {
  return data_root().ensure_dir(relative);
}
inline support::Result<std::string> data_dir() { return data_root().data_dir(); }
inline support::Result<std::string> charts_dir() { return data_root().charts_dir(); }
inline support::Result<std::string> custom_charts_dir() { return data_root().custom_charts_dir(); }
inline support::Result<std::string> downloaded_charts_dir() { return data_root().downloaded_charts_dir(); }
inline support::Result<std::string> collections_dir() { return data_root().collections_dir(); }
inline support::Result<std::string> respack_dir() { return data_root().respack_dir(); }
inline support::Result<std::string> cache_dir() { return data_root().cache_dir(); }
inline support::Result<std::string> image_cache_dir() { return data_root().image_cache_dir(); }
inline const std::string& http_cache_dir() { return data_root().http_cache_dir(); }
inline support::Result<std::string> bold_font_path() { return data_root().bold_font_path(); }

}  // namespace tarvo
