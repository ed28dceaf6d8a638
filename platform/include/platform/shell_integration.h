#pragma once
// The desktop's record of which program opens a link scheme or a file type: desktop
// entries in the user's applications folder, made the scheme's default with xdg-mime. The
// caller decides what the entries say; this layer writes, reads and removes them and runs
// the two desktop tools.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/spawn.h"
#include "support/error.h"

namespace platform {

class ShellIntegration {
 public:
  virtual ~ShellIntegration() = default;
  // Writes the entry `name` ("tarvo.desktop") whole or not at all, making the folder.
  virtual support::Result<void> write_entry(std::string_view name, std::string_view text) = 0;
  // Removes the entry; one that is not there counts as removed.
  virtual support::Result<void> remove_entry(std::string_view name) = 0;
  // The entry's text, none when there is no such entry.
  virtual support::Result<std::optional<std::string>> read_entry(std::string_view name) = 0;
  // Runs xdg-mime with `args`: what it printed and its exit status; an error when it
  // cannot be started.
  virtual support::Result<ProgramRun> xdg_mime(std::vector<std::string> args) = 0;
  // Refreshes the desktop's cache of the applications folder; nothing when the tool is
  // not installed.
  virtual support::Result<void> update_database() = 0;
};

struct XdgShellOptions {
  std::string xdg_mime = "/usr/bin/xdg-mime";
  std::string update_desktop_database = "/usr/bin/update-desktop-database";
  // The data home the "applications" folder is in; none: $XDG_DATA_HOME when it is an
  // absolute path, else $HOME/.local/share.
  std::optional<std::filesystem::path> data_home;
};

// The folder the entries go in for these options; an error when neither variable gives
// an absolute path.
support::Result<std::filesystem::path> applications_dir(const XdgShellOptions& options);

std::unique_ptr<ShellIntegration> make_xdg_shell_integration(XdgShellOptions options = {});

// One argument of an Exec= line, quoted by the desktop-entry rules (inside double quotes
// '"', '`', '$' and '\' are escaped, '%' is doubled) and then escaped as the string value
// the line is ('\' doubled, line breaks and tabs as \n, \t, \r).
std::string desktop_exec_argument(std::string_view argument);

}  // namespace platform
