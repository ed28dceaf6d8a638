#pragma once
// Opening links and files with the desktop's default handler, refusing what a chart or a
// server must not make the program open.

#include <filesystem>
#include <string_view>

#include "platform/desktop_open.h"
#include "support/error.h"

namespace engine {

// Opens an http or https link with the desktop's default handler. Any other text is
// refused: a link from a chart or a server must not be able to open local files or other
// URL handlers.
support::Result<void> open_url(std::string_view url,
                               platform::DesktopOpener& opener = platform::xdg_opener());
// Opens a file or folder that the program chose (it must exist) with the default handler,
// by its absolute path.
support::Result<void> open_path(const std::filesystem::path& path,
                                platform::DesktopOpener& opener = platform::xdg_opener());

}  // namespace engine
