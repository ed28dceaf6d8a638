#pragma once
// The program as the desktop's handler of "tarvo://" links and as an "Import to Tarvo"
// choice for zip archives: two desktop entries in the user's applications folder, the link
// handler made the scheme's default. Tarvo never becomes the zip files' default. Blocking:
// run on the blocking pool.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/shell_integration.h"
#include "support/error.h"

namespace tarvo::shell {

inline constexpr std::string_view kLinkEntry = "tarvo.desktop";
inline constexpr std::string_view kImportEntry = "tarvo-import.desktop";
inline constexpr std::string_view kSchemeType = "x-scheme-handler/tarvo";

// The Exec= value: the executable quoted by the desktop-entry rules, then `field`
// ("%u" or "%f").
std::string exec_line(const std::filesystem::path& exe, std::string_view field);
// The link handler: the executable with "%u", for x-scheme-handler/tarvo, not shown in
// menus.
std::string link_entry_text(const std::filesystem::path& exe);
// "Import to Tarvo": the executable with "%f" (file managers pass a path, where "%u" would
// pass a file:// URL that the process start refuses as a link), for application/zip.
std::string import_entry_text(const std::filesystem::path& exe);

// Enable: writes both entries, makes the link entry the scheme's default with xdg-mime,
// then refreshes the desktop's cache (a failure of that only logged). The first failure
// ends it and removes both entries again. Disable: removes both entries ("not found"
// counts as removed), reporting the first other failure; xdg-mime keeps the default line,
// which then names no entry. `exe` is none when the program's path is unknown.
support::Result<void> register_shell_integration(bool enable, ::platform::ShellIntegration& shell,
                                                 const std::optional<std::filesystem::path>& exe);

// Whether "tarvo.desktop" holds this executable's Exec= line and xdg-mime answers it as
// the scheme's default. Any failure answers false.
bool is_shell_integration_registered(::platform::ShellIntegration& shell,
                                     const std::optional<std::filesystem::path>& exe);

}  // namespace tarvo::shell
