#pragma once
// The desktop's entries folder and xdg-mime in memory, for tests of the registration
// logic: entries are a map, xdg-mime answers as the test says, and each step can be made
// to fail.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/shell_integration.h"

namespace platform::testing {

class FakeShellIntegration final : public ShellIntegration {
 public:
  support::Result<void> write_entry(std::string_view name, std::string_view text) override {
    std::lock_guard lock(mutex);
    if (fail_write) return support::fail("cannot write " + std::string(name));
    entries[std::string(name)] = std::string(text);
    return {};
  }
  support::Result<void> remove_entry(std::string_view name) override {
    std::lock_guard lock(mutex);
    if (fail_remove)
      return support::fail("cannot remove " + std::string(name), support::ErrorKind::PermissionDenied);
    entries.erase(std::string(name));
    return {};
  }
  support::Result<std::optional<std::string>> read_entry(std::string_view name) override {
    std::lock_guard lock(mutex);
    auto it = entries.find(std::string(name));
    if (it == entries.end()) return std::optional<std::string>();
    return std::optional<std::string>(it->second);
  }
  // "default <entry> <type>" stores the default; "query default <type>" prints it.
  support::Result<ProgramRun> xdg_mime(std::vector<std::string> args) override {
    std::lock_guard lock(mutex);
    calls.push_back(args);
    if (!mime_present)
      return support::fail("cannot start xdg-mime: No such file or directory", support::ErrorKind::NotFound);
    if (mime_status != 0) return ProgramRun{"", mime_status};
    if (args.size() == 3 && args[0] == "default") {
      defaults[args[2]] = args[1];
      return ProgramRun{"", 0};
    }
    if (args.size() == 3 && args[0] == "query" && args[1] == "default") {
      auto it = defaults.find(args[2]);
      return ProgramRun{it == defaults.end() ? "" : it->second + "\n", 0};
    }
    return ProgramRun{"", 1};
  }
  support::Result<void> update_database() override {
    std::lock_guard lock(mutex);
    ++database_updates;
    if (fail_database) return support::fail("update-desktop-database exited with status 1");
    return {};
  }

  std::mutex mutex;
  std::map<std::string, std::string> entries;
  std::map<std::string, std::string> defaults;  // type → entry
  std::vector<std::vector<std::string>> calls;  // every xdg-mime run
  int database_updates = 0;
  bool mime_present = true;
  int mime_status = 0;
  bool fail_write = false;
  bool fail_remove = false;
  bool fail_database = false;
};

}  // namespace platform::testing
