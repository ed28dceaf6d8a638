#pragma once
// The self-updater: a downloaded program file (or an archive holding one) is checked
// against its SHA-256 digest and staged beside the running executable; a small script then
// waits for the program to end, puts the staged file in its place and starts it again.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <asio/awaitable.hpp>

#include "platform/spawn.h"
#include "support/error.h"

namespace tarvo::updater {

inline constexpr std::uint64_t kMaxUpdateBytes = 314'572'800;
inline constexpr const char* kStagingFolder = "update-staged";
inline constexpr const char* kScriptName = "install-update.sh";

// "404 Not Found"; a code without a standard phrase gives "<unknown status code>".
std::string status_text(int status);

// The downloaded body's checks, in order: a web page instead of a file, then the digest
// (hexadecimal, any case, white space around ignored; absent or blank never matches).
support::Result<void> check_update_body(std::span<const std::uint8_t> body,
                                        const std::optional<std::string>& sha256);

// Downloads the program file at `url` with a plain client (certificates checked, no
// service headers), counting it while it arrives, checks it and stages it beside `exe`.
asio::awaitable<support::Result<std::filesystem::path>> download_update(std::string url,
                                                                        std::optional<std::string> sha256,
                                                                        std::filesystem::path exe);
// The same beside the running executable.
asio::awaitable<support::Result<std::filesystem::path>> download_update(std::string url,
                                                                        std::optional<std::string> sha256);

// Places the program file in "update-staged" beside `exe` under exe's file name and
// returns its path. An archive gives its first member with an "exe" extension (any case)
// or without extension but executable, preferring one whose stem contains "tarvo".
support::Result<std::filesystem::path> stage_update(std::span<const std::uint8_t> bytes,
                                                    const std::filesystem::path& exe);
// The same beside the running executable.
support::Result<std::filesystem::path> stage_update(std::span<const std::uint8_t> bytes);

// What the installer is started for, and how the program ends afterwards.
struct InstallerLaunch {
  pid_t pid = 0;
  std::filesystem::path exe;
  std::vector<std::string> args;
  std::function<void()> exit;
  // What starts the script; tests record instead.
  ::platform::DetachedStarter* starter = &::platform::detached_starter();
};
// This process, its executable and arguments, ending with _exit(0).
InstallerLaunch this_process(std::vector<std::string> args);

// Writes the script and starts it detached; on success `launch.exit` is called (and the
// real one does not return). Otherwise the error.
support::Result<void> launch_update_installer(const std::filesystem::path& staged,
                                              const InstallerLaunch& launch);

}  // namespace tarvo::updater
