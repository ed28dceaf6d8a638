#pragma once
// Files of the service named by their URL (avatars, illustrations, music, archives),
// downloaded once and then served from the disk cache, in this run and later ones.
//
//   auto picture = co_await RemoteFile{user.avatar->url}.load_thumbnail();
//
// A download is at most 1 GiB. A "rilo://" redirect is resolved through the configured
// gateway, which must be an https URL, and the target must stay on the gateway's origin.

#include <string_view>

#include "service/client/disk_cache.h"
#include "service/client/model/object.h"
#include "service/http/http.h"
#include "framework/image.h"

namespace tarvo::client {

// Width and height asked of the image host.
inline constexpr int kThumbnailWidth = 347;
inline constexpr int kThumbnailHeight = 200;

// The largest download; larger answers end with "response too large".
inline constexpr std::size_t kMaxDownload = std::size_t(1) << 30;

}  // namespace tarvo::client
