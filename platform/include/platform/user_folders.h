#pragma once
// The user's own folders, where the desktop's file dialogs start.

#include <filesystem>
#include <optional>

namespace platform {

// The folder a save or open dialog starts in: the user's download folder, as
// XDG_DOWNLOAD_DIR of "user-dirs.dirs" (in $XDG_CONFIG_HOME, else ~/.config) names it, when
// that is a folder; else $HOME when it is an absolute path; else none. Read at each call,
// so a folder made or removed meanwhile counts.
std::optional<std::filesystem::path> dialog_start_folder();

}  // namespace platform
