/*
 * Builds the program's data paths below one root and creates folders on demand. The root is set at
 * most once, and a mutex guards it; until then ensure_dir() works below the current folder.
 */
#include "service/paths.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "platform/os_error.h"
#include "support/panic.h"

namespace tarvo {

namespace {

// Returns the path unchanged when anything exists there, else makes it with its parents.
support::Result<std::string> existing_or_made(std::string path) {
  struct stat st;
  // Any kind of entry counts here, a plain file too.
  if (::stat(path.c_str(), &st) == 0) return path;
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // Another thread may have made it meanwhile, which counts as made.
  if (ec && !(::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
    return std::unexpected(::platform::os_error("", ec.value()));
  return path;
}

}  // namespace

void DataRoot::set(std::string root) {
  std::lock_guard lock(mutex_);
  if (root_) support::panic("the data root is set once");
  root_ = std::move(root);
}

std::optional<std::string> DataRoot::get() const {
  std::lock_guard lock(mutex_);
  return root_;
}

support::Result<std::string> DataRoot::ensure_dir(std::string_view relative) const {
  std::string path;
  {
    // Held only while the root is copied, so slow disk work does not block other callers.
    std::lock_guard lock(mutex_);
    path = root_ ? *root_ : ".";
  }
  path += '/';
  path += relative;
  return existing_or_made(std::move(path));
}

support::Result<std::string> DataRoot::image_cache_dir() const {
  auto cache = TRY(cache_dir());
  return existing_or_made(cache + "/image");
}

// Only composes the path; whether the font exists is not checked.
support::Result<std::string> DataRoot::bold_font_path() const {
  auto data = TRY(data_dir());
  return data + "/bold.ttf";
}

// The first call fixes the text, so the returned reference stays valid and unchanged. If the cache
// folder fails, the result is "./http-cache".
const std::string& DataRoot::http_cache_dir() const {
  std::call_once(http_once_, [this] {
    auto cache = cache_dir();
    http_cache_ = (cache ? *cache : std::string(".")) + "/http-cache";
  });
  return http_cache_;
}

DataRoot& data_root() {
  static DataRoot root;
  return root;
}

}  // namespace tarvo
