#pragma once
// Resource-pack folders as the screens share them: the check of a pack folder's name and
// its path below the packs folder (the resource-pack page, the offset page and the song
// scene's play), and the pack the main scene has just imported. Window thread only.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "chart/core/respack.h"
#include "support/error.h"

namespace tarvo::scene {

// The request id of a resource-pack archive picked for import.
inline constexpr const char* kRespackImportRequest = "_import_respack";

}  // namespace tarvo::scene

namespace tarvo::page::respack {

// A pack the main scene has just imported, for the page's list: handed to the top page as
// a result, so a page opened later finds it in Data.respacks instead.
struct ImportedRespack {
  // The pack folder's path, "/" and the new folder's name.
  std::string path;
  chart::core::ResPackInfo info;
};

// Whether a folder name taken from data.json names exactly one entry of the respack
// folder: one plain name, no separator, ".", "..", NUL, drive or root.
bool is_plain_pack_name(std::string_view name);
// The folder of the pack `name` below `respack_dir`; a name that is not plain is refused
// ("invalid resource pack name") before anything is joined.
support::Result<std::filesystem::path> pack_folder(const std::filesystem::path& respack_dir,
                                                   std::string_view name);

}  // namespace tarvo::page::respack
