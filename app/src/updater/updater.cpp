#include "app/updater.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "service/http/http.h"
#include "app/start.h"
#include "engine/unzip.h"
#include "platform/fd.h"
#include "platform/os_error.h"
#include "platform/single_instance.h"
#include "platform/spawn.h"
#include "support/sha256.h"
#include "support/utf8.h"

namespace tarvo::updater {

namespace {

namespace fs = std::filesystem;

using ::platform::os_error;

// Fixed text: nothing from outside enters it; every expansion is quoted and "--" ends the
// options of each command.
constexpr std::string_view kScript = R"(#!/bin/sh
# Puts a staged update in place once the program has ended, then starts it again.
pid=$1
src=$2
dst=$3
self=$4
shift 4
waited=0
while kill -0 "$pid" 2>/dev/null; do
  sleep 0.1
  waited=$((waited + 1))
  # A program that does not end within a minute keeps its old file.
  if [ "$waited" -ge 600 ]; then exit 1; fi
done
sleep 0.5
dir=$(dirname -- "$dst")
tmp=$(mktemp -- "$dir/.tarvo-update.XXXXXX") || exit 1
if ! cp -- "$src" "$tmp"; then rm -f -- "$tmp"; exit 1; fi
chmod --reference="$dst" -- "$tmp" 2>/dev/null || chmod 755 -- "$tmp"
if ! mv -f -- "$tmp" "$dst"; then rm -f -- "$tmp"; exit 1; fi
rm -f -- "$self"
cd -- "$dir" || exit 1
exec "$dst" "$@"
)";

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The staging folder beside the executable: made when missing, used only when it is ours
// and no link.
support::Result<fs::path> staging_folder(const fs::path& exe) {
  if (!exe.has_parent_path()) return support::fail("current exe has no parent directory");
  const fs::path folder = exe.parent_path() / kStagingFolder;
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return std::unexpected(os_error("create " + folder.string(), errno));
  struct stat st{};
  if (::lstat(folder.c_str(), &st) != 0)
    return std::unexpected(os_error("inspect " + folder.string(), errno));
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
    return support::failf(support::ErrorKind::Io, "{} is not a folder of this user", folder.string());
  return folder;
}

// Writes a new file (never an existing one or through a link) in `folder`, then renames it
// over `name`.
support::Result<fs::path> write_new(const fs::path& folder, const std::string& name,
                                    const std::function<support::Result<void>(int)>& fill) {
  std::random_device rd;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const fs::path temp = folder / fmt::format(".{}.{:08x}", name, rd());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return std::unexpected(os_error("create " + temp.string(), errno));
    ::platform::UniqueFd file(fd);
    auto filled = fill(fd);
    auto closed = file.close();
    if (!filled || !closed) {
      ::unlink(temp.c_str());
      if (!filled) return std::unexpected(filled.error());
      return std::unexpected(std::move(closed).error().context("write " + temp.string()));
    }
    const fs::path target = folder / name;
    if (::rename(temp.c_str(), target.c_str()) != 0) {
      const int code = errno;
      ::unlink(temp.c_str());
      return std::unexpected(os_error("rename to " + target.string(), code));
    }
    return target;
  }
  return support::fail("could not make a new file in the staging folder", support::ErrorKind::Io);
}

support::Result<void> write_all(int fd, std::span<const char> bytes) {
  return ::platform::write_all(fd, {bytes.data(), bytes.size()});
}

bool is_candidate(const engine::ext::ZipReader::Member& m) {
  if (!m.safe || m.folder) return false;
  const fs::path name(m.name);
  const std::string ext = name.extension().string();
  if (lower_ascii(ext) == ".exe") return true;
  return ext.empty() && (m.unix_mode & 0111) != 0 && (m.unix_mode & 0170000) != 0120000;
}

bool is_preferred(const engine::ext::ZipReader::Member& m) {
  const std::string stem = fs::path(m.name).stem().string();
  return support::is_valid_utf8(stem) && lower_ascii(stem).find("tarvo") != std::string::npos;
}

}  // namespace

std::string status_text(int status) {
  static const std::pair<int, const char*> kPhrases[] = {
      {100, "Continue"},
      {101, "Switching Protocols"},
      {102, "Processing"},
      {103, "Early Hints"},
      {200, "OK"},
      {201, "Created"},
      {202, "Accepted"},
      {203, "Non Authoritative Information"},
      {204, "No Content"},
      {205, "Reset Content"},
      {206, "Partial Content"},
      {207, "Multi-Status"},
      {208, "Already Reported"},
      {226, "IM Used"},
      {300, "Multiple Choices"},
      {301, "Moved Permanently"},
      {302, "Found"},
      {303, "See Other"},
      {304, "Not Modified"},
      {305, "Use Proxy"},
      {307, "Temporary Redirect"},
      {308, "Permanent Redirect"},
      {400, "Bad Request"},
      {401, "Unauthorized"},
      {402, "Payment Required"},
      {403, "Forbidden"},
      {404, "Not Found"},
      {405, "Method Not Allowed"},
      {406, "Not Acceptable"},
      {407, "Proxy Authentication Required"},
      {408, "Request Timeout"},
      {409, "Conflict"},
      {410, "Gone"},
      {411, "Length Required"},
      {412, "Precondition Failed"},
      {413, "Payload Too Large"},
      {414, "URI Too Long"},
      {415, "Unsupported Media Type"},
      {416, "Range Not Satisfiable"},
      {417, "Expectation Failed"},
      {418, "I'm a teapot"},
      {421, "Misdirected Request"},
      {422, "Unprocessable Entity"},
      {423, "Locked"},
      {424, "Failed Dependency"},
      {426, "Upgrade Required"},
      {428, "Precondition Required"},
      {429, "Too Many Requests"},
      {431, "Request Header Fields Too Large"},
      {451, "Unavailable For Legal Reasons"},
      {500, "Internal Server Error"},
      {501, "Not Implemented"},
      {502, "Bad Gateway"},
      {503, "Service Unavailable"},
      {504, "Gateway Timeout"},
      {505, "HTTP Version Not Supported"},
      {506, "Variant Also Negotiates"},
      {507, "Insufficient Storage"},
      {508, "Loop Detected"},
      {510, "Not Extended"},
      {511, "Network Authentication Required"},
  };
  for (const auto& [code, phrase] : kPhrases)
    if (code == status) return fmt::format("{} {}", status, phrase);
  return fmt::format("{} <unknown status code>", status);
}

support::Result<void> check_update_body(std::span<const std::uint8_t> body,
                                        const std::optional<std::string>& sha256) {
  if (body.size() > kMaxUpdateBytes) return support::fail("update is too large");
  if (!body.empty() && body[0] == '<') return support::fail("update URL did not return a binary file");
  const std::string want = sha256 ? lower_ascii(support::trim_white_space(*sha256)) : std::string();
  if (want.empty() || want != support::sha256_hex(body)) return support::fail("update SHA-256 mismatch");
  return {};
}

support::Result<fs::path> stage_update(std::span<const std::uint8_t> bytes, const fs::path& exe) {
  if (!exe.has_filename()) return support::fail("current exe has no file name");
  const fs::path folder = TRY(staging_folder(exe));
  const std::string name = exe.filename().string();
  static constexpr std::uint8_t kZip[] = {0x50, 0x4B, 0x03, 0x04};
  if (bytes.size() >= 4 && std::equal(std::begin(kZip), std::end(kZip), bytes.begin())) {
    auto zip = engine::ext::ZipReader::open(bytes);
    if (!zip) {
      support::Error e = std::move(zip).error();
      e.context("invalid update zip");
      return std::unexpected(std::move(e));
    }
    std::optional<std::size_t> chosen;
    const auto& members = zip->members();
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (!is_candidate(members[i])) continue;
      if (!chosen) chosen = i;
      if (is_preferred(members[i])) {
        chosen = i;
        break;
      }
    }
    if (!chosen) return support::fail("no executable found in update zip");
    return write_new(folder, name, [&](int fd) {
      return zip->read(*chosen, kMaxUpdateBytes,
                       [&](std::span<const char> chunk) { return write_all(fd, chunk); });
    });
  }
  return write_new(folder, name, [&](int fd) {
    return write_all(fd, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  });
}

support::Result<fs::path> stage_update(std::span<const std::uint8_t> bytes) {
  auto exe = ::platform::current_executable();
  if (!exe) return support::fail("failed to get current exe");
  return stage_update(bytes, *exe);
}

asio::awaitable<support::Result<fs::path>> download_update(std::string url, std::optional<std::string> sha256,
                                                           fs::path exe) {
  const auto wrap = [](support::Error e, const char* what) {
    e.context(what);
    return support::Result<fs::path>(std::unexpected(std::move(e)));
  };
  auto client = http::ClientBuilder().build();
  if (!client) co_return wrap(std::move(client).error(), "failed to download update");
  auto [c, request] = (*client)->get(url).body_cap(kMaxUpdateBytes + 1).split();
  if (!request) co_return wrap(std::move(request).error(), "failed to download update");
  // Counted as it arrives: a body past the limit is cut off there, never held whole.
  std::vector<std::uint8_t> body;
  bool too_large = false;
  auto response =
      co_await c->execute_to(std::move(*request), [&](std::string_view chunk) -> support::Result<void> {
        if (chunk.size() > kMaxUpdateBytes - body.size()) {
          too_large = true;
          return support::fail("update is too large");
        }
        body.insert(body.end(), chunk.begin(), chunk.end());
        return {};
      });
  if (too_large) co_return support::fail("update is too large");
  if (!response) {
    co_return wrap(std::move(response).error(),
                   body.empty() ? "failed to download update" : "failed to read update");
  }
  if (!response->success()) {
    co_return support::fail("update download failed with HTTP " + status_text(response->status));
  }
  if (auto checked = check_update_body(body, sha256); !checked)
    co_return std::unexpected(std::move(checked).error());
  co_return stage_update(body, exe);
}

asio::awaitable<support::Result<fs::path>> download_update(std::string url,
                                                           std::optional<std::string> sha256) {
  auto exe = ::platform::current_executable();
  if (!exe) co_return support::fail("failed to get current exe");
  co_return co_await download_update(std::move(url), std::move(sha256), std::move(*exe));
}

InstallerLaunch this_process(std::vector<std::string> args) {
  return {::getpid(), ::platform::current_executable().value_or(fs::path()), std::move(args), [] {
            // The restarted game takes over from here: nothing of this instance stays.
            start::end_instance();
            ::_exit(0);
          }};
}

support::Result<void> launch_update_installer(const fs::path& staged, const InstallerLaunch& launch) {
  if (launch.exe.empty()) return support::fail("failed to get current exe");
  const fs::path folder = TRY(staging_folder(launch.exe));
  const fs::path script = TRY(
      write_new(folder, kScriptName, [](int fd) { return write_all(fd, {kScript.data(), kScript.size()}); }));
  // The interpreter by its absolute path, with arguments only.
  std::vector<std::string> args{"/bin/sh",       script.string(),     std::to_string(launch.pid),
                                staged.string(), launch.exe.string(), script.string()};
  args.insert(args.end(), launch.args.begin(), launch.args.end());
  // The script outlives the program: the starter gives it a session of its own.
  if (auto started = launch.starter->start(args); !started)
    return std::unexpected(std::move(started).error().context("failed to launch update helper"));
  if (launch.exit) launch.exit();
  return {};
}

}  // namespace tarvo::updater
