#include "platform/user_folders.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/fd.h"

namespace platform {

namespace {

// A hand-edited file of a few lines; anything larger is no such file.
constexpr std::size_t kUserDirsLimit = 64 * 1024;

std::optional<std::filesystem::path> absolute_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::filesystem::path(value);
}

// The value of `key` in user-dirs.dirs: lines of the form KEY="$HOME/path" or
// KEY="/path", with \ escaping the next character, as a shell reads them. The last line
// that sets the key counts.
std::optional<std::filesystem::path> user_dir(std::string_view text, std::string_view key,
                                              const std::filesystem::path& home) {
  std::optional<std::filesystem::path> found;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (!line.starts_with(key) || line.substr(key.size()).substr(0, 2) != "=\"") continue;
    line.remove_prefix(key.size() + 2);
    std::string value;
    bool closed = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        value += line[++i];
      } else if (line[i] == '"') {
        closed = true;
        break;
      } else {
        value += line[i];
      }
    }
    if (!closed) continue;
    if (value == "$HOME" || value.starts_with("$HOME/")) {
      found = home / std::string_view(value).substr(std::min<std::size_t>(6, value.size()));
    } else if (value.starts_with('/')) {
      found = std::filesystem::path(value);
    }
  }
  return found;
}

bool is_folder(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

}  // namespace

std::optional<std::filesystem::path> dialog_start_folder() {
  const auto home = absolute_env("HOME");
  if (!home) return std::nullopt;
  const std::filesystem::path config = absolute_env("XDG_CONFIG_HOME").value_or(*home / ".config");
  if (auto text = read_capped(config / "user-dirs.dirs", kUserDirsLimit)) {
    if (auto download = user_dir(*text, "XDG_DOWNLOAD_DIR", *home); download && is_folder(*download))
      return download->lexically_normal();
  }
  if (is_folder(*home)) return *home;
  return std::nullopt;
}

}  // namespace platform
